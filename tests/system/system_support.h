#pragma once
// The system pages' test fixture: a fresh program folder, the message box and
// file dialog answered by the test, and a system-actions fake that records
// what was asked and never powers anything off.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QString>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "core/files/app_paths.h"
#include "core/system_context.h"
#include "platform/profile.h"
#include "platform/system_actions.h"
#include "ui/dialog_seams.h"
#include "tests/ui/kitbase_support.h"

namespace system_test {

class FakeSystemActions : public zeb::SystemActions {
 public:
  zeb::SystemActionResult CanPowerOff() override { return Record("CanPowerOff", canPowerOff); }
  zeb::SystemActionResult PowerOff() override { return Record("PowerOff", powerOff); }
  zeb::SystemActionResult Reboot() override { return Record("Reboot", reboot); }
  bool canPowerOff = true, powerOff = true, reboot = true;
  // Called at each request, before it is recorded (to look at the world at that moment).
  std::function<void(const std::string&)> onCall;
  std::vector<std::string> calls;

 private:
  zeb::SystemActionResult Record(const char* what, bool ok) {
    if (onCall) onCall(what);
    calls.push_back(what);
    return {ok, ok ? QString() : QStringLiteral("refused by the fake")};
  }
};

struct Shown {
  QString text;
  int flags;
};

class SystemPageTest : public ::testing::Test {
 protected:
  kitbase_test::AppInit app_;  // before any widget of a derived fixture
  void SetUp() override {
    kitbase_test::EnsureApp();
    ASSERT_TRUE(dir_.isValid());
    qputenv("ZEB_PROGRAM_DIR", dir_.path().toLocal8Bit());
    savedInfoIni_ = g_strInfoIni;
    g_strInfoIni = Folder() + "Info.ini";
    zeb::ClearProfileCache();
    for (auto& p : GetSystemContext().preferences) p = 0;
    zeb::DialogSeams s;
    s.showMessage = [this](const QString& text, int flags) {
      shown.push_back({text, flags});
      return answer;
    };
    s.choosePngFile = [this](QWidget*) {
      ++fileDialogs;
      return chosen;
    };
    seams_ = std::make_unique<zeb::ScopedDialogSeams>(std::move(s));
    actions_ = std::make_unique<zeb::ScopedSystemActions>(&fake);
  }
  void TearDown() override {
    actions_.reset();
    seams_.reset();
    qunsetenv("ZEB_PROGRAM_DIR");
    g_strInfoIni = savedInfoIni_;
    zeb::ClearProfileCache();
  }
  QString Folder() const { return dir_.path() + "/"; }
  void PutFile(const QString& rel, const QByteArray& bytes) {
    const QString path = Folder() + rel;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    zeb::InvalidateProfileCache(path);
  }
  QByteArray ReadFile(const QString& rel) const {
    QFile f(Folder() + rel);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  FakeSystemActions fake;
  std::vector<Shown> shown;
  int answer = 1;
  QString chosen;
  int fileDialogs = 0;

 private:
  QTemporaryDir dir_;
  QString savedInfoIni_;
  std::unique_ptr<zeb::ScopedDialogSeams> seams_;
  std::unique_ptr<zeb::ScopedSystemActions> actions_;
};

}  // namespace system_test
