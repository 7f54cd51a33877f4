#pragma once
// Update mode and the program's restart. The mode lives in "Info.ini"
// [UpdateMode] UpdateMode ("1": the next start serves updates) and changes
// only across a restart. The restart hands over to a helper process that
// waits for this one to end (platform/restart.h), then closes the main window.
#include <QString>
#include <functional>

namespace zeb {

// How the main window is closed (it rewrites the project or, in update mode,
// leaves it; see LeaveUpdateModeOnClose). The main window installs it; unset,
// a restart cannot close the program and is not started.
void SetCloseMainWindowHook(std::function<void()> hook);
// Calls the hook; false (and a log line) when none is installed.
bool CloseMainWindow();

// The helper's starter; tests install a fake. Unset: StartRestartHelper with the program's own path.
void SetRestartStarterHook(std::function<bool()> hook);

// Starts the helper and closes the main window. When the helper does not
// start, the program keeps running (false): closing would end it for good.
bool RestartProgram();

// Clears the in-memory flag, writes UpdateMode = "1", restarts.
bool EnterUpdateMode();

// For the main window's close: in update mode clears the flag and writes
// UpdateMode = "0"; true when it did (the project is then not saved).
bool LeaveUpdateModeOnClose();

}  // namespace zeb
