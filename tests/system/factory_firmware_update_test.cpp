/*
 * Runs the firmware update sequence without a device. The recorder stands behind the updater's
 * ports and writes down each command, block, message and restart, while the tests play the device
 * by calling the timer, erase-result and acknowledgement handlers themselves. A test puts image
 * files in a temporary folder, makes an updater over it, selects slots, starts the sequence, feeds
 * in replies and compares the log. Order matters: an erase must succeed before blocks flow, and
 * each acknowledgement brings the next block or the end of that stream.
 */
#include "system/firmware_update.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "core/files/app_paths.h"
#include "core/text/ui_texts.h"
#include "platform/profile.h"
#include "tests/support/log_capture.h"
#include "tests/system/factory_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What the sequence did, in order, as readable lines and the blocks it sent.
struct Recorder {
  std::vector<std::string> log;
  // Targets 0 and 1 are the two OLED displays and 2 is the panel keyboard.
  std::vector<std::pair<int, Bytes>> blocks;  // target (3 = USB keyboard), bytes
  int answer = 1;                             // the message box's answer
  bool installerStarts = true;
  QString program;
  QStringList arguments;

  // The ports hold this recorder's address, so it must outlive the updater. Assigning a fresh
  // Recorder to it keeps the address and clears what was logged, but also resets the answers to
  // their defaults.
  zeb::FirmwareUpdatePorts Ports() {
    zeb::FirmwareUpdatePorts p;
    p.sendCommand = [this](uint16_t code, uint8_t b) { log.push_back("cmd " + std::to_string(code) + " " + std::to_string(b)); };
    p.sendChunk = [this](const uint8_t* block, uint8_t target) {
      log.push_back("chunk " + std::to_string(target));
      // The bytes are copied at once, since the pointer is only known to be good during the call.
      // A full 1024 bytes are read, so even the last block of a file must arrive padded.
      blocks.push_back({target, Bytes(block, block + 1024)});
    };
    p.sendUsbBlock = [this](const uint8_t* block) {
      log.push_back("usb");
      blocks.push_back({3, Bytes(block, block + 32)});
    };
    // A null text takes the busy notice down, and is logged as "busy off".
    p.busy = [this](const QString* text) { log.push_back(text ? "busy " + text->toStdString() : "busy off"); };
    p.showMessage = [this](const QString& text, int flags) {
      log.push_back("msg " + text.toStdString());
      return answer;
    };
    p.restartProgram = [this] { log.push_back("restart"); };
    p.closeMainWindow = [this] { log.push_back("close"); };
    p.startDetached = [this](const QString& prog, const QStringList& args) {
      program = prog;
      arguments = args;
      log.push_back("install");
      return installerStarts;
    };
    return p;
  }
};

// Byte i is i * 7 + 3 modulo 256: 3, 10, 17 and so on, with byte 36 giving 255 and byte 37
// wrapping to 6. The pattern repeats every 256 bytes.
Bytes Pattern(int n) {
  Bytes b(n);
  for (int i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

class FirmwareUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::EnsureFactoryApp();
    ASSERT_TRUE(dir.isValid());
    // The expected logs hold English messages word for word, so the text table is filled with
    // English whatever an earlier test left in it.
    for (int n = 0; n < kUiTextCount; ++n) g_uiTexts[n] = UiTextEnglish(n);
    savedIni = g_strInfoIni;
    g_strInfoIni = dir.filePath("Info.ini");
    zeb::ClearProfileCache();
  }
  void TearDown() override { g_strInfoIni = savedIni; }
  // Replaces a file of the same name. The data is flushed when the QFile closes at the end of the
  // function, before an updater looks at it.
  void Put(const QString& name, const Bytes& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
  }
  // Put the files in place before calling this. The folder goes in with its trailing slash, and
  // nothing is selected afterwards.
  std::unique_ptr<zeb::FirmwareUpdater> Make() {
    auto u = std::make_unique<zeb::FirmwareUpdater>(rec.Ports());
    u->Refresh(dir.path() + "/");
    return u;
  }
  QTemporaryDir dir;
  QString savedIni;
  Recorder rec;
};

// 1500 bytes are 1024 plus 476, so two blocks are sent. The erase result releases the first, the
// first acknowledgement the second, and the second acknowledgement ends the update.
TEST_F(FirmwareUpdate, KeyboardFileOf1500BytesGoesInTwoPaddedBlocks) {
  const Bytes file = Pattern(1500);
  Put("P2_KeyBoard_APP.bin", file);
  auto u = Make();
  ASSERT_TRUE(u->ToggleSelection(zeb::kSlotP2Keyboard));
  ASSERT_TRUE(u->StartNextUpdate());
  EXPECT_TRUE(u->IsTimerSet(zeb::IDT_KEYBOARD_ERASE_QUERY));
  EXPECT_TRUE(u->IsTimerSet(zeb::IDT_UPDATE_TIMEOUT));
  u->OnTimer(zeb::IDT_KEYBOARD_ERASE_QUERY);
  // The query timer stops once it has fired, while the time-out keeps watch until the update ends.
  EXPECT_FALSE(u->IsTimerSet(zeb::IDT_KEYBOARD_ERASE_QUERY));
  // Panel replies carry target * 2 plus 1 for success or 0 for failure: 5 is success for target 2,
  // and 4 would be its failure.
  u->OnPanelEraseResult(2 * 2 + 1);
  u->OnPanelBlockAck(5);
  u->OnPanelBlockAck(5);

  const std::vector<std::string> want = {
      "busy Erase Keyboard Program", "cmd 55 0", "cmd 58 0", "busy Update Program", "chunk 2", "chunk 2",
      "cmd 55 1", "busy off", "msg Update Program Success,Will Restart The Switcher Server System", "restart"};
  // Comparing the whole log also fixes the order, for example that the first block follows the
  // erase and the restart comes after the message.
  EXPECT_EQ(rec.log, want);
  ASSERT_EQ(rec.blocks.size(), 2u);
  EXPECT_EQ(rec.blocks[0].second, Bytes(file.begin(), file.begin() + 1024));
  Bytes second(file.begin() + 1024, file.end());
  second.resize(1024, 0xFF);  // 476 file bytes, 548 x FF
  EXPECT_EQ(rec.blocks[1].second, second);
  EXPECT_FALSE(u->IsTimerSet(zeb::IDT_UPDATE_TIMEOUT));
}

// A file that fills its last block exactly gets no extra padding block: 1024 bytes make one block
// and 2048 make two. The files hold only zeros, so a last byte of 0xFF can only be padding, as
// with the 1-byte file.
TEST_F(FirmwareUpdate, BlockCountsAtTheEdges) {
  struct Case {
    int size, blocks;
    uint8_t lastByte;
  } cases[] = {{1024, 1, 0}, {2048, 2, 0}, {1, 1, 0xFF}};
  for (const auto& c : cases) {
    rec = Recorder{};
    Put("P4_KeyBoard_APP.bin", Bytes(c.size, 0));
    auto u = Make();
    ASSERT_TRUE(u->ToggleSelection(zeb::kSlotP4Keyboard));
    u->StartNextUpdate();
    u->OnPanelEraseResult(5);
    // The bound of 5 ends the loop should the stream stay open, so a fault shows as a failed check
    // and not as a hang.
    for (int i = 0; i < 5 && u->StreamOpen(2); ++i) u->OnPanelBlockAck(5);
    EXPECT_EQ(int(rec.blocks.size()), c.blocks) << c.size;
    EXPECT_EQ(rec.blocks.back().second.back(), c.lastByte) << c.size;
    EXPECT_EQ(rec.log.back(), "restart") << c.size;
  }
}

TEST_F(FirmwareUpdate, ImagesTheDeviceCannotHoldAreRefusedBeforeAnythingIsErased) {
  // Sparse files: they take no room.
  const auto sized = [&](const QString& name, qint64 size) {
    QFile f(dir.filePath(name));
    // Resizing sets the length without writing data, so even the 50 MB case is quick.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size));
  };
  const struct {
    const char* what;
    const char* file;
    zeb::UpdateFileSlot slot;
    qint64 size;
    bool refused;
  } cases[] = {
      {"an empty keyboard image", "P2_KeyBoard_APP.bin", zeb::kSlotP2Keyboard, 0, true},
      {"a keyboard image beyond its memory", "P4_KeyBoard_APP.bin", zeb::kSlotP4Keyboard,
       zeb::kMaxPanelFirmwareBytes + 1, true},
      {"a 50 MB keyboard image", "P2_KeyBoard_APP.bin", zeb::kSlotP2Keyboard, 50LL << 20, true},
      {"a keyboard image that fills its memory", "P2_KeyBoard_APP.bin", zeb::kSlotP2Keyboard,
       zeb::kMaxPanelFirmwareBytes, false},
      {"an empty OLED image", "P2_P4_OLED_APP.bin", zeb::kSlotOled, 0, true},
      {"an OLED image beyond its memory", "P2_P4_OLED_APP.bin", zeb::kSlotOled, zeb::kMaxPanelFirmwareBytes + 1,
       true},
      {"an empty USB keyboard image", "U79_USBKB_APP.bin", zeb::kSlotUsbKeyboard, 0, true},
      {"a USB keyboard image beyond its memory", "U79_USBKB_APP.bin", zeb::kSlotUsbKeyboard,
       zeb::kMaxUsbFirmwareBytes + 1, true},
      {"a USB keyboard image that fills its memory", "U79_USBKB_APP.bin", zeb::kSlotUsbKeyboard,
       zeb::kMaxUsbFirmwareBytes, false},
  };
  for (const auto& c : cases) {
    rec = Recorder{};
    sized(c.file, c.size);
    Put("U79_USBKB_APP.bin", Pattern(10));  // a later slot, unless the case is the USB keyboard's
    // The line above has just overwritten the USB keyboard's image with 10 bytes, so its own cases
    // need their size set again.
    if (c.slot == zeb::kSlotUsbKeyboard) sized(c.file, c.size);
    auto u = Make();
    ASSERT_TRUE(u->ToggleSelection(c.slot)) << c.what;
    if (c.slot != zeb::kSlotUsbKeyboard) {
      ASSERT_TRUE(u->ToggleSelection(zeb::kSlotUsbKeyboard));
    }
    // True here means that a selected slot was dealt with, not that its update began: a refused
    // image gives true as well.
    EXPECT_TRUE(u->StartNextUpdate()) << c.what;
    if (c.refused) {
      // No update mode, no erase, no time-out: the device keeps its program, and the sequence stops.
      EXPECT_EQ(rec.log, (std::vector<std::string>{"msg Update Program Failed"})) << c.what;
      EXPECT_FALSE(u->IsTimerSet(zeb::IDT_UPDATE_TIMEOUT)) << c.what;
      // A refusal also drops the slots still waiting, which is why the next start finds nothing to
      // do.
      EXPECT_FALSE(u->Selected(zeb::kSlotUsbKeyboard)) << c.what;
      EXPECT_FALSE(u->StartNextUpdate()) << c.what;
    } else {
      ASSERT_FALSE(rec.log.empty()) << c.what;
      EXPECT_EQ(rec.log[0].rfind("busy ", 0), 0u) << c.what;
      EXPECT_TRUE(u->IsTimerSet(zeb::IDT_UPDATE_TIMEOUT)) << c.what;
    }
    // Leaves the next case with just its own image and the USB keyboard's in the folder.
    QFile::remove(dir.filePath(c.file));
  }
}

TEST_F(FirmwareUpdate, KeyboardSlotsExcludeEachOtherAndEmptySlotsIgnoreClicks) {
  Put("P2_KeyBoard_APP.bin", Pattern(10));
  Put("P4_KeyBoard_APP.bin", Pattern(10));
  Put("U79_USBKB_APP.bin", Pattern(10));
  auto u = Make();
  // There is no OLED image in the folder, so the click changes nothing and reports false.
  EXPECT_FALSE(u->ToggleSelection(zeb::kSlotOled));
  EXPECT_TRUE(u->ToggleSelection(zeb::kSlotP4Keyboard));
  // Selecting one panel keyboard deselects the other, whereas the USB keyboard can be selected
  // beside either and a second click clears it.
  EXPECT_TRUE(u->ToggleSelection(zeb::kSlotP2Keyboard));
  EXPECT_TRUE(u->Selected(zeb::kSlotP2Keyboard));
  EXPECT_FALSE(u->Selected(zeb::kSlotP4Keyboard));
  EXPECT_TRUE(u->ToggleSelection(zeb::kSlotUsbKeyboard));
  EXPECT_TRUE(u->Selected(zeb::kSlotUsbKeyboard));
  EXPECT_TRUE(u->ToggleSelection(zeb::kSlotUsbKeyboard));
  EXPECT_FALSE(u->Selected(zeb::kSlotUsbKeyboard));
  // Looking through the folder again clears the selection, even though the files are still there.
  u->Refresh(dir.path() + "/");
  EXPECT_FALSE(u->Selected(zeb::kSlotP2Keyboard));
  EXPECT_FALSE(u->StartNextUpdate());
}

// The two displays share one image but each has its own stream. A failed erase closes only that
// display's stream, and the sequence goes on to the next slot, unlike a keyboard failure, which
// ends it.
TEST_F(FirmwareUpdate, OledStreamsRunApartAndOneFailingDisplayDoesNotStopTheOther) {
  Put("P2_P4_OLED_APP.bin", Pattern(1500));
  Put("U79_USBKB_APP.bin", Pattern(40));
  auto u = Make();
  u->ToggleSelection(zeb::kSlotOled);
  u->ToggleSelection(zeb::kSlotUsbKeyboard);
  ASSERT_TRUE(u->StartNextUpdate());
  u->OnTimer(zeb::IDT_OLED_ERASE_QUERY);
  u->OnPanelEraseResult(0 * 2 + 0);  // display 1 fails its erase
  EXPECT_FALSE(u->StreamOpen(0));
  u->OnPanelEraseResult(1 * 2 + 1);
  // 3 is 1 * 2 + 1, success for target 1. Its first acknowledgement brings the second block of the
  // 1500-byte image, and the next one finishes the stream.
  u->OnPanelBlockAck(3);
  u->OnPanelBlockAck(1);  // a stale acknowledgement for the closed display: ignored
  u->OnPanelBlockAck(3);
  u->OnPanelBlockAck(7 * 2 + 1);  // no such target
  // Both displays get a start command (53 and 54), but only the one that finished gets its closing
  // "cmd 54 1". No success message or restart appears while the USB keyboard is still to come.
  const std::vector<std::string> want = {
      "busy Erase OLed Program", "cmd 53 0", "cmd 54 0", "cmd 57 0", "busy off", "msg Erase Failed",
      "busy Update Program", "chunk 1", "chunk 1", "cmd 54 1", "busy off",
      // the next selected slot follows: the USB keyboard
      "busy Erase USB Keyboard Program", "cmd 56 0"};
  EXPECT_EQ(rec.log, want);
  EXPECT_TRUE(u->IsTimerSet(zeb::IDT_USB_KEYBOARD_ERASE_QUERY));
}

// 40 bytes are 32 plus 8, so the second block carries 8 file bytes and 24 of 0x55, where the panel
// images are padded with 0xFF.
TEST_F(FirmwareUpdate, UsbKeyboardGoesIn32ByteBlocksPaddedWith55) {
  const Bytes file = Pattern(40);
  Put("U79_USBKB_APP.bin", file);
  auto u = Make();
  u->ToggleSelection(zeb::kSlotUsbKeyboard);
  u->StartNextUpdate();
  u->OnTimer(zeb::IDT_USB_KEYBOARD_ERASE_QUERY);
  // The USB keyboard answers with a plain code in which 0 is success, the reverse of the low bit
  // in a panel reply.
  u->OnUsbKeyboardEraseResult(0);
  u->OnUsbKeyboardBlockAck(0);
  u->OnUsbKeyboardBlockAck(0);
  ASSERT_EQ(rec.blocks.size(), 2u);
  EXPECT_EQ(rec.blocks[0].second, Bytes(file.begin(), file.begin() + 32));
  Bytes second(file.begin() + 32, file.end());
  second.resize(32, 0x55);
  EXPECT_EQ(rec.blocks[1].second, second);
  const std::vector<std::string> tail = {"cmd 56 1", "busy off",
                                         "msg Update Program Success,Will Restart The Switcher Server System",
                                         "restart"};
  // Only the last four entries are compared, so the log must hold at least four for this range to
  // be valid.
  EXPECT_EQ(std::vector<std::string>(rec.log.end() - 4, rec.log.end()), tail);
}

TEST_F(FirmwareUpdate, FailuresStopTheSequence) {
  struct Case {
    const char* name;
    // Called right after the start, with the keyboard stream waiting for its erase result.
    std::function<void(zeb::FirmwareUpdater&)> fault;
    const char* message;
  } cases[] = {
      {"keyboard erase", [](zeb::FirmwareUpdater& u) { u.OnPanelEraseResult(4); }, "msg Erase Failed"},
      {"keyboard block", [](zeb::FirmwareUpdater& u) { u.OnPanelEraseResult(5); u.OnPanelBlockAck(4); },
       "msg Update Program Failed"},
      {"timeout", [](zeb::FirmwareUpdater& u) { u.OnTimer(zeb::IDT_UPDATE_TIMEOUT); }, "msg Update Timeout"},
  };
  // 3000 bytes need three blocks, so the failed acknowledgement of the first one comes with more
  // still to send.
  Put("P2_KeyBoard_APP.bin", Pattern(3000));
  Put("U79_USBKB_APP.bin", Pattern(40));
  for (const auto& c : cases) {
    rec = Recorder{};
    auto u = Make();
    u->ToggleSelection(zeb::kSlotP2Keyboard);
    u->ToggleSelection(zeb::kSlotUsbKeyboard);
    u->StartNextUpdate();
    c.fault(*u);
    EXPECT_EQ(rec.log.back(), c.message) << c.name;
    // "cmd 56 0" opens the USB keyboard's update, so its absence shows that the next slot was not
    // begun.
    EXPECT_EQ(std::count(rec.log.begin(), rec.log.end(), "cmd 56 0"), 0) << c.name;
    // After a failure on the device the waiting slot stays selected, while an image refused for
    // its size clears it.
    EXPECT_TRUE(u->Selected(zeb::kSlotUsbKeyboard)) << c.name;
  }
  // A USB keyboard error code fails its erase.
  rec = Recorder{};
  auto u = Make();
  u->ToggleSelection(zeb::kSlotUsbKeyboard);
  u->StartNextUpdate();
  // A code other than 0, here 3, means failure and closes the stream.
  u->OnUsbKeyboardEraseResult(3);
  EXPECT_EQ(rec.log.back(), "msg Erase Failed");
  u->OnUsbKeyboardBlockAck(0);  // stream closed: nothing
  EXPECT_EQ(rec.log.back(), "msg Erase Failed");
}

// The package takes the place of the rest of the sequence: the USB keyboard is selected too, yet
// no command for it appears in the log.
TEST_F(FirmwareUpdate, PackageGoesToTheInstallerAsArgumentsThenTheProgramCloses) {
  Put("ZEB_PondlineSwitcherSetup.deb", Pattern(100));
  Put("U79_USBKB_APP.bin", Pattern(40));
  auto u = Make();
  u->ToggleSelection(zeb::kSlotPcPackage);
  u->ToggleSelection(zeb::kSlotUsbKeyboard);
  ASSERT_TRUE(u->StartNextUpdate());
  EXPECT_EQ(rec.program, "pkexec");
  // The path is a list entry of its own and passes through no shell, so spaces in the folder name
  // need no quoting.
  const QStringList want = {"apt-get", "install", "-y", "--reinstall", dir.path() + "/ZEB_PondlineSwitcherSetup.deb"};
  EXPECT_EQ(rec.arguments, want);
  EXPECT_TRUE(u->IsTimerSet(zeb::IDT_INSTALLER_CLOSE));
  // The program closes when this timer fires and not straight after the installer starts.
  u->OnTimer(zeb::IDT_INSTALLER_CLOSE);
  EXPECT_EQ(rec.log, (std::vector<std::string>{"install", "close"}));

  // An installer that cannot start: the program stays, the failure is shown.
  rec = Recorder{};
  // Has to follow the reset above, which sets installerStarts back to true.
  rec.installerStarts = false;
  zeb::WritePrivateProfileString("Factory", "PackageInstaller", "sudo", g_strInfoIni);
  auto v = Make();
  v->ToggleSelection(zeb::kSlotPcPackage);
  v->StartNextUpdate();
  EXPECT_EQ(rec.program, "sudo");
  EXPECT_EQ(rec.log, (std::vector<std::string>{"install", "msg Update Program Failed"}));
  EXPECT_FALSE(v->IsTimerSet(zeb::IDT_INSTALLER_CLOSE));
}

// Info.ini may have been written from outside: the installer is one of the
// known front ends by bare name, or nothing starts.
TEST_F(FirmwareUpdate, OnlyAKnownInstallerFrontEndIsStarted) {
  Put("ZEB_PondlineSwitcherSetup.deb", Pattern(100));
  const QString deb = dir.path() + "/ZEB_PondlineSwitcherSetup.deb";
  struct Case {
    const char* setting;
    const char* started;  // null: refused
  } cases[] = {
      {"", "pkexec"},
      {"pkexec", "pkexec"},
      {"sudo", "sudo"},
      {"  doas  ", "doas"},
      {"/opt/fake-installer", nullptr},
      {"/usr/bin/pkexec", nullptr},
      {"./pkexec", nullptr},
      {"pkexec --user root", nullptr},
      {"sh", nullptr},
      {"xinput_calibrator", nullptr},
      {"PKEXEC", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    rec = Recorder{};
    zeb::WritePrivateProfileString("Factory", "PackageInstaller", c.setting, g_strInfoIni);
    // A new capture for each case keeps an earlier refusal's log line from satisfying this one.
    zeb::test::LogCapture log;
    auto u = Make();
    u->ToggleSelection(zeb::kSlotPcPackage);
    ASSERT_TRUE(u->StartNextUpdate());
    if (c.started) {
      EXPECT_EQ(rec.program, c.started);
      EXPECT_EQ(rec.arguments.last(), deb);
      EXPECT_EQ(rec.log, (std::vector<std::string>{"install"}));
      EXPECT_TRUE(u->IsTimerSet(zeb::IDT_INSTALLER_CLOSE));
      continue;
    }
    // An empty program name shows that the start port was not called at all, so this is a refusal
    // and not a failed start.
    EXPECT_TRUE(rec.program.isEmpty());
    EXPECT_EQ(rec.log, (std::vector<std::string>{"msg Update Program Failed"}));
    EXPECT_FALSE(u->IsTimerSet(zeb::IDT_INSTALLER_CLOSE));
    EXPECT_FALSE(u->Selected(zeb::kSlotPcPackage));
    EXPECT_TRUE(log.Text().contains("is not a known installer front end")) << log.Text().toStdString();
  }
}

}  // namespace
