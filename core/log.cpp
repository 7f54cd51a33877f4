// The logging categories and the link's log hook.
#include "core/log.h"

#include "link/link_log.h"

Q_LOGGING_CATEGORY(lcLink, "zeb.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDevice, "zeb.device", QtWarningMsg)
Q_LOGGING_CATEGORY(lcState, "zeb.state", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPanel, "zeb.panel", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "zeb.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcText, "zeb.text", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "zeb.ui", QtWarningMsg)

namespace zeb {

// The lambda captures nothing, so the hook depends on no object's lifetime. The line is passed as
// an argument to "%s" because a percent sign in its text would be read as a conversion if it were
// the format.
void InstallLinkLog() {
  LinkSetLogHook([](LinkLogLevel level, const char* line) {
    switch (level) {
      case LinkLogLevel::Warning: qCWarning(lcLink, "%s", line); break;
      case LinkLogLevel::Info: qCInfo(lcLink, "%s", line); break;
      case LinkLogLevel::Debug: qCDebug(lcLink, "%s", line); break;
    }
  });
}

}  // namespace zeb
