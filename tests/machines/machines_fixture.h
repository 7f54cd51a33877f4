/*
 * Gives each machine page test a clean shared state and puts the outside world back afterwards.
 * SetUp points the program folder at a temporary one, replaces two link port functions with
 * recorders and empties the recordings and the machine list. Tests add machines, drive a page and
 * read what was sent. A derived fixture must call the base SetUp first and the base TearDown last.
 */
#pragma once
// What the machine page tests share: an application, a program folder of
// their own, a machine list made by hand and a recorder of the commands the
// core sends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "core/device/link_port.h"
#include "core/system_context.h"
#include "tests/support/widget_app.h"

namespace machines_test {

inline void EnsureApp() { zeb::test::EnsureWidgetApp("test_machines"); }

struct Sent {
  std::uint16_t code;
  std::vector<std::uint8_t> payload;
  std::string target;
};
// One list for the whole process, so SetUp has to empty it between tests.
inline std::vector<Sent>& SentCommands() {
  static std::vector<Sent> s;
  return s;
}
inline std::vector<std::pair<std::string, std::string>>& VideoLinks() {
  static std::vector<std::pair<std::string, std::string>> v;
  return v;
}

class MachinesTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureApp();
    ASSERT_TRUE(dir.isValid());
    oldDir = qgetenv("ZEB_PROGRAM_DIR");
    qputenv("ZEB_PROGRAM_DIR", dir.path().toUtf8());
    savedPort = zeb::ActiveLinkPort();
    // Copies exactly 32 bytes, since the caller's buffer may not outlive the call. A null target
    // is recorded as empty text, and 1 is returned every time.
    zeb::ActiveLinkPort().sendCommand = [](std::uint16_t code, const std::uint8_t p[32], const char* target) {
      SentCommands().push_back({code, std::vector<std::uint8_t>(p, p + 32), target ? target : ""});
      return 1;
    };
    zeb::ActiveLinkPort().connectVideoBoard = [](const char* local, const char* video) {
      VideoLinks().emplace_back(local, video);
      return 1;
    };
    SentCommands().clear();
    VideoLinks().clear();
    CSystemContext& c = GetSystemContext();
    c.machines.clear();
    c.groupMode = 0;
    c.currentGroup = 0;
    std::memset(c.groupMembers, 0, sizeof c.groupMembers);
    c.connected = 1;
  }
  void TearDown() override {
    GetSystemContext().machines.clear();
    GetSystemContext().connected = 0;
    zeb::ActiveLinkPort() = savedPort;
    // An unset variable reads as empty, so it is removed again rather than set to nothing.
    if (oldDir.isEmpty()) qunsetenv("ZEB_PROGRAM_DIR");
    else qputenv("ZEB_PROGRAM_DIR", oldDir);
  }
  static MachineRecord& AddMachine(const char* ip, int number, std::initializer_list<std::uint8_t> mac,
                                   const char* videoIp, bool current, bool online, const char* name) {
    MachineRecord m;
    // 15 characters hold the longest dotted IPv4 address, such as 255.255.255.255.
    std::strncpy(m.ipText, ip, 15);
    std::strncpy(m.videoBoardIpText, videoIp, 15);
    int i = 0;
    for (std::uint8_t b : mac) m.mac[i++] = b;
    m.number = number;
    m.current = current;
    m.online = online;
    m.displayName = QString::fromUtf8(name);
    return GetSystemContext().machines.push_back(std::move(m));
  }
  QTemporaryDir dir;
  QByteArray oldDir;
  zeb::LinkPort savedPort{};
};

}  // namespace machines_test
