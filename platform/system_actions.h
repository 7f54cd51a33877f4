#pragma once
// Power off and reboot of the PC, asked of the login manager (logind) over the
// system bus without an interactive authorisation: the program needs no root
// and runs no shell command. The program uses one layer for the whole run; a
// test installs a recording fake so that nothing is ever powered off.
#include <QString>
#include <memory>

namespace zeb {

struct SystemActionResult {
  bool ok = false;
  QString error;  // why it failed, for the log
};

class SystemActions {
 public:
  virtual ~SystemActions() = default;
  // Whether the login manager would power off without asking anyone.
  virtual SystemActionResult CanPowerOff() = 0;
  virtual SystemActionResult PowerOff() = 0;
  virtual SystemActionResult Reboot() = 0;
};

// logind over D-Bus: org.freedesktop.login1.Manager.PowerOff / Reboot (interactive false).
std::unique_ptr<SystemActions> MakeLogindSystemActions();

// The layer in force (logind unless a test installed another). UI thread only.
SystemActions& CurrentSystemActions();

// Installs actions for a scope (not owned) and puts the previous ones back at its end.
class ScopedSystemActions {
 public:
  explicit ScopedSystemActions(SystemActions* actions);
  ~ScopedSystemActions();
  ScopedSystemActions(const ScopedSystemActions&) = delete;
  ScopedSystemActions& operator=(const ScopedSystemActions&) = delete;

 private:
  SystemActions* saved_;
};

}  // namespace zeb
