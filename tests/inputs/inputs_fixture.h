#pragma once
// A current machine at 127.0.0.20 in a project of a temporary program folder,
// with a recording link and a recording parent window for the inputs pages.
// The inputs are added per test; Number() numbers them as the core does.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <cstring>

#include "core/system_context.h"
#include "tests/core/device_fixture.h"
#include "tests/support/recording_host.h"
#include "tests/support/widget_app.h"

namespace zeb::test {

class InputsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    setenv("ZEB_PROGRAM_DIR", (dir_.path() + "/").toLocal8Bit().constData(), 1);
    QDir().mkpath(Folder() + "Project/Show");
    project_ = Folder() + "Project/Show/Show.Prj";
    Write("Info.ini", "[Project]\r\nFilePath=" + project_.toUtf8() + "\r\n");
    ResetContext();
    MachineRecord r;
    std::strcpy(r.ipText, "127.0.0.20");
    const std::uint8_t mac[6] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x20};
    std::memcpy(r.mac, mac, 6);
    r.current = 1;
    r.online = 1;
    for (InputRecord& in : r.state.inputs) in.IPBOARDSLOT = 255, in.IPBOARDINDEX = 255;
    GetSystemContext().machines.push_back(r);
    GetSystemContext().connected = 1;
  }
  void TearDown() override {
    ResetContext();
    GetSystemContext().connected = 0;
    unsetenv("ZEB_PROGRAM_DIR");
  }
  static MachineState& State() { return *GetSystemContext().GetCurrentState(); }
  static InputRecord& Add(int at, std::uint8_t slot, std::uint8_t type, int w, int h, std::uint8_t connector = 0) {
    InputRecord& in = State().inputs[at];
    in.IPBOARDSLOT = slot, in.IPBOARDINDEX = 0, in.IPBOARDTYPE = type, in.IPBOARD4KPort = connector;
    in.IPBOARDCAPHACTSTD = std::uint16_t(w), in.IPBOARDCAPVACTSTD = std::uint16_t(h);
    return in;
  }
  // HDMI 1080p, DP 3840 x 2160, 4K board input (HDMI connector) 3840 x 2160,
  // DVI without signal, a LINK input.
  static void AddShowMachine() {
    Add(0, 0, 3, 1920, 1080);
    Add(1, 1, 5, 3840, 2160);
    Add(2, 2, 12, 3840, 2160);
    Add(3, 3, 2, 0, 0);
    Add(4, 4, 13, 1920, 1080);
    Number();
  }
  static void Number() { GetSystemContext().NumberInputs(&State()); }
  QString Folder() const { return dir_.path() + u'/'; }
  QString MachineFolder() const { return Folder() + "Project/Show/" + GetSystemContext().GetCurrentMacText() + "/"; }
  void Write(const QString& name, const QByteArray& text) {
    QFile f(Folder() + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  // Commands of one code, in order.
  static std::vector<Sent> Sent_(int code) {
    std::vector<Sent> out;
    for (const Sent& s : RecordingLink::Commands())
      if (s.code == code) out.push_back(s);
    return out;
  }
  static std::vector<std::uint8_t> Payload(std::initializer_list<int> head) {
    std::vector<std::uint8_t> p(32, 0x55);
    int i = 0;
    for (int b : head) p[size_t(i++)] = std::uint8_t(b);
    return p;
  }

  struct AppInit {
    AppInit() { EnsureWidgetApp("test_inputs", true); }
  } app_;
  QTemporaryDir dir_;
  QString project_;
  RecordingLink link;
  RecordingHostOf<QWidget> host{QSize(1600, 900)};
};

}  // namespace zeb::test
