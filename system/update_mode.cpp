/*
 * Restarts the program and records update mode in the settings file for the next start. Both hooks
 * live in function-local statics, so they exist from their first use, whichever caller comes
 * first.
 */
#include "system/update_mode.h"

#include "core/files/app_paths.h"
#include "core/files/ini.h"
#include "core/log.h"
#include "core/system_context.h"
#include "platform/program_dir.h"
#include "platform/restart.h"

namespace zeb {
namespace {

std::function<void()>& CloseHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<bool()>& StarterHook() {
  static std::function<bool()> hook;
  return hook;
}

QString InfoIni() { return ProgramFolder() + QStringLiteral("Info.ini"); }

}  // namespace

void SetCloseMainWindowHook(std::function<void()> hook) { CloseHook() = std::move(hook); }
void SetRestartStarterHook(std::function<bool()> hook) { StarterHook() = std::move(hook); }

bool CloseMainWindow() {
  if (!CloseHook()) {
    qCWarning(lcUi) << "close of the main window asked for, but no main window takes it";
    return false;
  }
  CloseHook()();
  return true;
}

bool RestartProgram() {
  // Checked before the helper starts: with nothing to close this process, the helper would be left
  // waiting for its end.
  if (!CloseHook()) {
    qCWarning(lcUi) << "restart: no main window to close; the program keeps running";
    return false;
  }
  const bool started = StarterHook() ? StarterHook()() : StartRestartHelper(ProgramFilePath());
  if (!started) {
    qCWarning(lcUi) << "restart: the helper did not start; the program keeps running";
    return false;
  }
  CloseHook()();
  return true;
}

bool EnterUpdateMode() {
  // Cleared before the restart closes the main window. Otherwise LeaveUpdateModeOnClose would find
  // the flag set and write 0 over the 1 written here.
  GetSystemContext().updateMode = 0;
  IniWrite(InfoIni(), QStringLiteral("UpdateMode"), QStringLiteral("UpdateMode"), FormatInt(1));
  return RestartProgram();
}

bool LeaveUpdateModeOnClose() {
  CSystemContext& c = GetSystemContext();
  if (!c.updateMode) return false;
  // A second call during the same close then returns false and writes nothing.
  c.updateMode = 0;
  IniWrite(InfoIni(), QStringLiteral("UpdateMode"), QStringLiteral("UpdateMode"), FormatInt(0));
  return true;
}

}  // namespace zeb
