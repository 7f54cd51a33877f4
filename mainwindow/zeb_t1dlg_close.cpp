// Main window: the close, which saves the current project and ends the device link.
#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/files/project_save.h"
#include "core/files/project_paths.h"
#include "core/log.h"
#include "core/system_context.h"
#include "mainwindow/zeb_t1dlg.h"
#include "system/misc_dlg.h"

void CZEB_T1Dlg::SaveProjectOnClose() {
  const QString path = GetProjectFilePath();
  if (path.isEmpty()) {
    qCInfo(lcFiles) << "project not saved at close: no current project";
    return;
  }
  // The file is replaced only by a complete new one; with no machine state it stays as it is.
  if (SaveProject(GetSystemContext(), path) != ProjectSaveResult::Saved)
    qCWarning(lcFiles) << "project not saved at close" << path;
}

void CZEB_T1Dlg::OnClose() {
  CompleteStartUp();
  CSystemContext& c = GetSystemContext();
  if (c.updateMode == 1) {
    c.updateMode = 0;
    IniWrite(GetModuleFolder() + QStringLiteral("Info.ini"), QStringLiteral("UpdateMode"), QStringLiteral("UpdateMode"),
             QStringLiteral("0"));
  } else {
    SaveProjectOnClose();
  }
  // The external devices' configuration is kept in its current file.
  if (ZEB_MiscDlg* misc = m_miscDlg.IfBuilt()) misc->OnAppClose();
  m_host.NotifyClosing();
  m_notifier.Stop();
  StopDeviceLink();
  EndDialog(2);
}
