// Main window: what the service pages (factory menu, network settings) ask of
// the program as a whole: its close, the access-code prompt, the PC's reboot
// and the IP video board upload.
#include <optional>

#include "core/log.h"
#include "machines/video_board_link.h"
#include "mainwindow/zeb_t1dlg.h"
#include "platform/system_actions.h"
#include "system/factory_dlg.h"
#include "system/network_set_dlg.h"
#include "system/password_dlg.h"
#include "system/update_mode.h"

void CZEB_T1Dlg::InstallSystemHooks() {
  // The close as the MISC page's "Shut Down" sends it: in update mode it leaves
  // the mode, otherwise it saves the current project.
  zeb::SetCloseMainWindowHook([this] { zeb::SendMessage(this, WM_CLOSE, 0, 0); });
  zeb::SetAccessPromptHook([this](bool showHint) -> std::optional<QString> {
    ZEB_PasswordDlg prompt(this);
    prompt.SetHideHint(showHint ? 0 : 1);
    if (prompt.DoModal() != IDOK) return std::nullopt;
    return prompt.GetText();
  });
  zeb::SetSystemRebootHook([] {
    const zeb::SystemActionResult r = zeb::CurrentSystemActions().Reboot();
    if (!r.ok) qCWarning(lcUi) << "reboot refused:" << r.error;
    return r.ok;
  });
  zeb::SetVideoBoardUploadHook(&zeb::vboard::StartCurrentMachineUpload);
}

void CZEB_T1Dlg::RemoveSystemHooks() {
  zeb::SetCloseMainWindowHook(nullptr);
  zeb::SetAccessPromptHook(nullptr);
  zeb::SetSystemRebootHook(nullptr);
  zeb::SetVideoBoardUploadHook(nullptr);
}
