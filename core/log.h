#pragma once
// The program's logging categories, one per area. Below warning they are off
// unless QT_LOGGING_RULES turns them on, e.g. QT_LOGGING_RULES="zeb.*=true".
// Every failure that is not shown to the user (a dropped datagram or record, a
// refused send, an unknown machine, a failed file write, a refused input)
// leaves one line in its area's category.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcLink)    // zeb.link: the device link (lines from link/ through its hook)
Q_DECLARE_LOGGING_CATEGORY(lcDevice)  // zeb.device: commands, sections, event callbacks
Q_DECLARE_LOGGING_CATEGORY(lcState)   // zeb.state: machine list, groups, snapshots
Q_DECLARE_LOGGING_CATEGORY(lcPanel)   // zeb.panel: keyboards, keys, lamps
Q_DECLARE_LOGGING_CATEGORY(lcFiles)   // zeb.files: INI, text, image and project files
Q_DECLARE_LOGGING_CATEGORY(lcText)    // zeb.text: UI texts and languages
Q_DECLARE_LOGGING_CATEGORY(lcUi)      // zeb.ui: windows and pages

namespace zeb {
// Sends the link's log lines to zeb.link (debug and info lines as info).
void InstallLinkLog();
}  // namespace zeb
