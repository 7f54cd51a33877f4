// System actions through logind's D-Bus manager interface.
#include "platform/system_actions.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

#include "platform/platform_log.h"

namespace zeb {
namespace {

// Longest wait for a reply, in milliseconds. The calls block their thread, so a login manager that
// does not answer holds the caller that long.
constexpr int kCallTimeoutMs = 5000;

class LogindSystemActions final : public SystemActions {
 public:
  SystemActionResult CanPowerOff() override {
    QDBusInterface manager(Service(), Path(), Interface(), QDBusConnection::systemBus());
    // An interface that could not be set up carries its reason in lastError(); a call that failed
    // carries it in the reply.
    if (!manager.isValid()) return Failed("CanPowerOff", manager.lastError().message());
    manager.setTimeout(kCallTimeoutMs);
    QDBusReply<QString> reply = manager.call(QStringLiteral("CanPowerOff"));
    if (!reply.isValid()) return Failed("CanPowerOff", reply.error().message());
    // "yes": allowed without asking; "challenge" would need an interactive authorisation.
    if (reply.value() != QLatin1String("yes")) return Failed("CanPowerOff", QStringLiteral("answer ") + reply.value());
    return {true, {}};
  }
  SystemActionResult PowerOff() override { return Act(QStringLiteral("PowerOff")); }
  SystemActionResult Reboot() override { return Act(QStringLiteral("Reboot")); }

 private:
  static QString Service() { return QStringLiteral("org.freedesktop.login1"); }
  static QString Path() { return QStringLiteral("/org/freedesktop/login1"); }
  static QString Interface() { return QStringLiteral("org.freedesktop.login1.Manager"); }

  static SystemActionResult Failed(const char* what, const QString& why) {
    qCWarning(lcPlatform) << "system action" << what << "failed:" << why;
    return {false, why};
  }

  // Shared by PowerOff and Reboot, which differ in the method name alone. An ok result means that
  // logind took the request, not that the machine has gone down. The bytes behind qPrintable live
  // until the end of the full expression, long enough for Failed to log them.
  SystemActionResult Act(const QString& method) {
    QDBusInterface manager(Service(), Path(), Interface(), QDBusConnection::systemBus());
    if (!manager.isValid()) return Failed(qPrintable(method), manager.lastError().message());
    manager.setTimeout(kCallTimeoutMs);
    QDBusReply<void> reply = manager.call(method, false);  // interactive: false
    if (!reply.isValid()) return Failed(qPrintable(method), reply.error().message());
    qCInfo(lcPlatform) << "system action" << method << "asked of logind";
    return {true, {}};
  }
};

// The slot for an installed layer, not owned; null means that logind is used.
SystemActions*& Installed() {
  static SystemActions* installed = nullptr;
  return installed;
}

}  // namespace

std::unique_ptr<SystemActions> MakeLogindSystemActions() { return std::make_unique<LogindSystemActions>(); }

SystemActions& CurrentSystemActions() {
  // The slot is read at each call, so an installed layer counts from the next call on. The logind
  // object is made at the first call that finds the slot empty, then kept.
  if (SystemActions* a = Installed()) return *a;
  static const std::unique_ptr<SystemActions> logind = MakeLogindSystemActions();
  return *logind;
}

// saved_ is filled before the body overwrites the slot. Nested scopes must end in reverse order to
// restore the right layer; a null argument brings logind back for the scope.
ScopedSystemActions::ScopedSystemActions(SystemActions* actions) : saved_(Installed()) { Installed() = actions; }
ScopedSystemActions::~ScopedSystemActions() { Installed() = saved_; }

}  // namespace zeb
