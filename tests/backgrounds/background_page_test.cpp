// The Background page against a current machine on a recording link: what each
// memory operation sends, how the machine's answers end it, and how the page
// gives up when no answer comes. The expected command bytes are written out
// from the background command's layout (caller bytes 0..13, 0x55 filler up to
// byte 30, the operation in byte 31), not taken from the page's builder.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backgrounds/background_dlg.h"
#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "link/link.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/special_files.h"
#include "tests/support/widget_app.h"
#include "ui/dialog_seams.h"
#include "ui/image_utils.h"
#include "ui/role_input.h"
#include "ui/shell_messages.h"

using zeb::test::RecordingLink;
using zeb::test::Sent;

namespace {

constexpr int kBackground = 28;
// The other codes and sections an operation sends, by their numbers.
constexpr int kMainClear1 = 13, kOutputColors = 29;
constexpr int kMainBlock1 = 2, kMainKeys1 = 3;

std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::string digits;
  for (char ch : text)
    if (ch != ' ') digits += ch;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(std::uint8_t(std::stoi(digits.substr(i, 2), nullptr, 16)));
  return out;
}

// Bytes 14..30 of every background command: the filler the sender puts there.
const std::string kMiddle = "55555555555555555555555555555555 55";

// The main window as the page sees it: the busy window.
class MainWindow : public QWidget, public zeb::MessageTarget {
 public:
  bool event(QEvent* e) override { return zeb::DeliverMessageEvent(this, e) || QWidget::event(e); }
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM) override {
    if (msg == UM_BUSY) busy = w != 0;
    return 0;
  }
  bool busy = false;
};

// The inputs panel as the page reaches it: the snapshot request.
struct InputsPanel : zeb::PageClient, zeb::InputPanelTiles {
  MBaseDialog* PageWindow() override { return nullptr; }
  void SelectInputTile(int, int) override {}
  void InputCropChanged(int, int) override {}
  void SetPreviewSnapshot(bool on) override { snapshots += on ? 1 : 0; }
  int snapshots = 0;
};

class BackgroundPage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    qputenv("ZEB_PROGRAM_DIR", (folder.path() + "/").toUtf8());
    // A current project, whose folder keeps the machine's files.
    QDir().mkpath(folder.path() + "/Project/Show");
    QFile info(folder.path() + "/Info.ini");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("[Project]\r\nFilePath=" + (folder.path() + "/Project/Show/Show.Prj").toUtf8() + "\r\n");
    info.close();
    zeb::test::ResetContext();
    MachineState& s = zeb::test::AddMachineEditingMain1Aux0();  // edited Main block: 1
    for (int o : {0, 1, 3}) s.boards[o].OPBOARDACKED = 1;
    zeb::Seams fast = zeb::CurrentSeams();
    fast.backgroundTimeoutMs = 1500;
    seams = std::make_unique<zeb::ScopedSeams>(fast);
    zeb::DialogSeams d;
    d.showMessage = [this](const QString& text, int) {
      messages.push_back(text);
      return answer;
    };
    d.chooseColor = [](QWidget*, zeb::ColorRef) { return std::optional<zeb::ColorRef>(0x00332211); };
    dialogs = std::make_unique<zeb::ScopedDialogSeams>(d);
    page = new ZEB_BackgroundDlg(&window);
    host.Register(page, -1, {});
    host.Register(&inputs, -1, {});
    page->resize(1600, 900);
    page->show();
    page->RefreshFromMachine();
  }
  void TearDown() override {
    delete page;
    dialogs.reset();
    seams.reset();
    GetSystemContext().previewOn = 0;
    zeb::test::ResetContext();
    qunsetenv("ZEB_PROGRAM_DIR");
  }
  static MachineState& State() { return *GetSystemContext().GetCurrentState(); }
  static std::vector<Sent> Background() {
    std::vector<Sent> out;
    for (const Sent& s : RecordingLink::Commands())
      if (s.code == kBackground) out.push_back(s);
    return out;
  }
  void ClickCell(int o, int k) {
    QTest::mouseClick(page, Qt::LeftButton, {}, page->Row(o).cells[k].ToQRect().center());
  }
  void ClickHeader(int k) { QTest::mouseClick(page, Qt::LeftButton, {}, page->HeaderRect(k).ToQRect().center()); }
  static bool Wait(const std::function<bool()>& done, int ms = 5000) { return zeb::test::WaitFor(done, ms); }

  QTemporaryDir folder;
  RecordingLink link;
  bool app = (zeb::test::EnsureWidgetApp("test_backgrounds"), true);
  MainWindow window;
  InputsPanel inputs;
  zeb::PageHost host{&window};
  std::unique_ptr<zeb::ScopedSeams> seams;
  std::unique_ptr<zeb::ScopedDialogSeams> dialogs;
  ZEB_BackgroundDlg* page = nullptr;
  std::vector<QString> messages;
  int answer = 1;
};

// Each operation's command, with outputs 0, 1 and 3 present and their rows set
// to columns 2, 2 and 5 (rows without a selection send 0xFF).
TEST_F(BackgroundPage, EachOperationSendsItsBytes) {
  ClickCell(0, 2);
  ClickCell(1, 2);
  ClickCell(3, 5);
  struct Case {
    const char* name;
    std::function<void()> act;
    std::string bytes0to13, byte31;
  } cases[] = {
      {"save", [&] { page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_SAVE); }, "555501 0202FF05FFFFFFFF 555555", "FB"},
      {"load", [&] { page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_LOAD); }, "555501 0202FF05FFFFFFFF 555555", "FA"},
      {"colour of output 2", [&] { QTest::mouseDClick(page, Qt::LeftButton, {}, page->Row(1).cells[7].ToQRect().center()); },
       "010701 5555555555555555 112233", "FC"},
      {"reload all", [&] { page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_RELOAD_ALL); }, "5555555555555555555555555555", "F7"},
      {"clear all", [&] { page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_CLEAR_ALL); }, "5555555555555555555555555555", "F9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingLink::Clear();
    c.act();
    ASSERT_TRUE(Wait([] { return !Background().empty(); }));
    const auto sent = Background();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes, Hex(c.bytes0to13 + kMiddle + c.byte31));
    Wait([] { return false; }, 50);
  }
  // The colour went into the edited block; clear all leaves only the colour slot selected.
  const OutputRecord& out = State().mainBlocks[1].outputs[1];
  EXPECT_EQ(+out.OPBKG_R, 0x11);
  EXPECT_EQ(+out.OPBKG_B, 0x33);
  for (int o = 0; o < 8; ++o) EXPECT_EQ(page->SelectedSlots()[o], 7) << o;
}

// Nothing is sent when a confirmation is cancelled.
TEST_F(BackgroundPage, CancelledConfirmationsSendNothing) {
  answer = 0;
  for (int id : {ZEB_BackgroundDlg::IDC_BKG_SAVE, ZEB_BackgroundDlg::IDC_BKG_CLEAR_ALL,
                 ZEB_BackgroundDlg::IDC_BKG_RELOAD_ALL})
    page->OnToolCommand(id);
  GetSystemContext().previewOn = 1;
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_CHECK_ALL);
  Wait([] { return false; }, 400);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_EQ(messages.size(), 4u);
  EXPECT_FALSE(window.busy);
}

// A save: after about 200 ms the command, the keyboard locked; value 2 marks the
// saved memory slotBytes of present outputs only (a selected colour slot is no
// slot), keeps them as the outputs' backgrounds, unlocks and hides the busy window.
TEST_F(BackgroundPage, SaveEndsWithTheMachinesAnswer) {
  ClickHeader(4);  // every row, the absent ones too
  ClickCell(0, 2);
  ClickCell(3, 7);
  // A time-out the answer below comes well within, also on a loaded machine.
  zeb::Seams patient = zeb::CurrentSeams();
  patient.backgroundTimeoutMs = 5000;
  const zeb::ScopedSeams longerTimeOut(patient);
  QElapsedTimer t;
  t.start();
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_SAVE);
  EXPECT_TRUE(window.busy);
  ASSERT_TRUE(Wait([] { return !Background().empty(); }));
  EXPECT_GE(t.elapsed(), 150);  // 200 ms, less the timers' coarse tolerance
  EXPECT_EQ(Background()[0].bytes[3 + 2], 4);  // the absent output's row is sent as it is
  EXPECT_TRUE(GetSystemContext().panelLocked);
  page->OnDeviceEvent(EVT_BKG_CAPTURE, 2);
  EXPECT_FALSE(GetSystemContext().panelLocked);
  EXPECT_FALSE(window.busy);
  const std::uint8_t masks[8] = {1u << 2, 1u << 4, 0, 0, 0, 0, 0, 0};
  for (int o = 0; o < 8; ++o) EXPECT_EQ(+page->Row(o).savedMask, +masks[o]) << o;
  EXPECT_EQ(State().mainBlocks[1].outputs[0].OPLOGOINFO & 0xFF, 2);
  EXPECT_EQ(State().mainBlocks[1].outputs[1].OPLOGOINFO & 0xFF, 4);
  // The time-out was stopped with the answer.
  Wait([&] { return t.elapsed() >= 5300; }, 6000);
  EXPECT_TRUE(messages.size() == 1u);
}

// Without the machine's answer the save gives up: busy hidden, keyboard
// released, "Save Background TimeOut" shown.
TEST_F(BackgroundPage, SaveWithoutAnAnswerTimesOut) {
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_SAVE);
  ASSERT_TRUE(Wait([] { return GetSystemContext().panelLocked != 0; }));
  ASSERT_TRUE(Wait([&] { return messages.size() == 2u; }));
  EXPECT_EQ(messages[1], QStringLiteral("Save Background TimeOut"));
  EXPECT_FALSE(GetSystemContext().panelLocked);
  EXPECT_TRUE(Wait([&] { return !window.busy; }, 1000));
}

// Check All with stored slotBytes 1 and 3: the test layout, each slot loaded on
// every output, a thumbnail of each cut from the snapshot (outputs side by side:
// crops (0, 0, 176, 240) and (176, 0, 352, 240)), then the machine's own
// layout and the rows' own selections again.
TEST_F(BackgroundPage, CheckAllCutsEachStoredSlot) {
  State().boards[3].OPBOARDACKED = 0;
  page->RefreshFromMachine();
  State().bkgSlotMasks[0] = 0x0A;
  page->RefreshSavedSlots();
  QImage snapshot(352, 240, QImage::Format_RGB888);
  snapshot.fill(Qt::darkCyan);
  ASSERT_TRUE(snapshot.save(folder.path() + "/DecodeBmp8.bmp", "BMP"));
  GetSystemContext().previewOn = 1;
  const std::int32_t defaultX = GetSystemContext().defaultState.mainBlocks[1].outputs[1].OUTPUTHS;
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_CHECK_ALL);
  const std::string loadAll1 = "555501 0101010101010101 555555" + kMiddle + "FA";
  ASSERT_TRUE(Wait([] { return !Background().empty(); }));
  EXPECT_TRUE(GetSystemContext().panelLocked);
  const auto start = RecordingLink::Of(Sent::Command);
  ASSERT_EQ(start.size(), 2u);
  EXPECT_EQ(start[0].code, kMainClear1);
  EXPECT_EQ(Background()[0].bytes, Hex(loadAll1));
  ASSERT_EQ(RecordingLink::Of(Sent::Section).size(), 1u);
  EXPECT_EQ(RecordingLink::Of(Sent::Section)[0].code, kMainBlock1);
  page->OnDeviceEvent(EVT_BKG_CAPTURE, 3);
  page->OnDeviceEvent(EVT_BKG_CAPTURE, 3);  // a repeat while cutting is no new slot
  ASSERT_TRUE(Wait([] { return Background().size() == 2u; }, 6000));
  EXPECT_EQ(inputs.snapshots, 1);
  EXPECT_EQ(Background()[1].bytes, Hex("555501 0303030303030303 555555" + kMiddle + "FA"));
  EXPECT_FALSE(page->Row(0).thumbnails[1].isNull());
  EXPECT_EQ(page->Row(0).crop[1], (zeb::Rect{0, 0, 176, 240}));
  EXPECT_EQ(page->Row(1).crop[1], (zeb::Rect{176, 0, 352, 240}));
  RecordingLink::Clear();
  page->OnDeviceEvent(EVT_BKG_CAPTURE, 3);
  ASSERT_TRUE(Wait([] { return !Background().empty(); }, 6000));
  EXPECT_FALSE(page->Row(1).thumbnails[3].isNull());
  // The restore: clear, keys and block of the edited bank, the own selections.
  const auto restore = RecordingLink::Of(Sent::Command);
  ASSERT_EQ(restore.size(), 2u);
  EXPECT_EQ(restore[0].code, kMainClear1);
  const auto sections = RecordingLink::Of(Sent::Section);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].code, kMainKeys1);
  EXPECT_EQ(sections[1].code, kMainBlock1);
  EXPECT_EQ(restore[1].bytes, Hex("555501 0000FFFFFFFFFFFF 555555" + kMiddle + "FA"));
  EXPECT_FALSE(GetSystemContext().panelLocked);
  EXPECT_FALSE(window.busy);
  EXPECT_FALSE(page->CheckPending());
  // The default state, the template of new machines, is left as it was.
  EXPECT_EQ(GetSystemContext().defaultState.mainBlocks[1].outputs[1].OUTPUTHS, defaultX);
}

// The snapshot is read like every other picture: a FIFO or a file beyond one
// video frame in its place is refused unread (nothing blocks, no byte is
// read), the slot gets no thumbnail and the check ends as usual.
TEST_F(BackgroundPage, ASnapshotThatIsNoPictureFileIsNotRead) {
  for (const auto kind : {zeb::test::SpecialFile::fifo, zeb::test::SpecialFile::huge}) {
    const QString snapshot = folder.path() + "/DecodeBmp8.bmp";
    QFile::remove(snapshot);
    ASSERT_TRUE(zeb::test::MakeSpecialFile(snapshot, kind));
    RecordingLink::Clear();
    State().bkgSlotMasks[0] = 0x02;
    page->RefreshSavedSlots();
    GetSystemContext().previewOn = 1;
    const qint64 readBefore = PictureFileBytesRead();
    page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_CHECK_ALL);
    ASSERT_TRUE(Wait([] { return !Background().empty(); }));
    page->OnDeviceEvent(EVT_BKG_CAPTURE, 3);
    ASSERT_TRUE(Wait([] { return GetSystemContext().panelLocked == 0; }, 6000));
    EXPECT_TRUE(page->Row(0).thumbnails[1].isNull());
    EXPECT_EQ(PictureFileBytesRead(), readBefore);
    EXPECT_TRUE(zeb::test::IsStillSpecialFile(snapshot, kind));
    EXPECT_FALSE(page->CheckPending());
  }
}

// A check or a reload the machine never answers gives up after the time-out:
// the check restores the machine's layout, both release the keyboard and hide
// the busy window. Value 4 re-sends both blocks' output colours.
TEST_F(BackgroundPage, CheckAndReloadGiveUpWithoutAnAnswer) {
  State().bkgSlotMasks[1] = 0x01;
  page->RefreshSavedSlots();
  GetSystemContext().previewOn = 1;
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_CHECK_ALL);
  ASSERT_TRUE(Wait([] { return GetSystemContext().panelLocked != 0; }));
  ASSERT_TRUE(Wait([] { return GetSystemContext().panelLocked == 0; }, 4000));
  EXPECT_FALSE(window.busy);
  EXPECT_FALSE(page->Checking());
  ASSERT_EQ(RecordingLink::Of(Sent::Section).size(), 3u);  // test layout, then keys and block
  RecordingLink::Clear();
  page->OnDeviceEvent(EVT_BKG_CAPTURE, 3);  // too late: nothing more
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_RELOAD_ALL);
  EXPECT_TRUE(window.busy);
  EXPECT_TRUE(Wait([&] { return !window.busy; }, 4000));
  Wait([] { return false; }, 2500);
  EXPECT_EQ(Background().size(), 1u);

  RecordingLink::Clear();
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_RELOAD_ALL);
  page->OnDeviceEvent(EVT_BKG_CAPTURE, 4);
  EXPECT_FALSE(window.busy);
  const auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[1].code, kOutputColors);
  EXPECT_EQ(+sent[1].bytes[0], 0);
  EXPECT_EQ(sent[2].code, kOutputColors);
  EXPECT_EQ(+sent[2].bytes[0], 1);
}

// Key 51 walks the stored slotBytes (1, 4, 1, ...) and loads each on every output;
// without stored slotBytes it does nothing. Key 52 loads the colour slot.
TEST_F(BackgroundPage, KeysSelectAndLoad) {
  page->OnBackgroundKey(51);
  EXPECT_TRUE(RecordingLink::Commands().empty());
  State().bkgSlotMasks[0] = 1u << 1;
  State().bkgSlotMasks[3] = 1u << 4;
  page->RefreshSavedSlots();
  for (int expected : {1, 4, 1}) {
    RecordingLink::Clear();
    page->OnBackgroundKey(51);
    ASSERT_EQ(Background().size(), 1u);
    for (int o = 0; o < 8; ++o) EXPECT_EQ(+Background()[0].bytes[3 + o], expected) << o;
    EXPECT_EQ(+Background()[0].bytes[31], 0xFA);
  }
  RecordingLink::Clear();
  page->PostPanelKey(52);
  ASSERT_TRUE(Wait([] { return !Background().empty(); }));
  for (int o = 0; o < 8; ++o) EXPECT_EQ(+Background()[0].bytes[3 + o], 7) << o;
  EXPECT_EQ(page->KeyCursor(), 0);
  EXPECT_TRUE(Wait([&] { return !window.busy; }, 2000));  // the load's busy text goes by itself
}

// The grid follows the machine: rows of absent outputs go, a background slot
// outside 0..7 shows column 0, a header click selects its column everywhere.
TEST_F(BackgroundPage, GridFollowsTheMachine) {
  State().mainBlocks[1].outputs[1].OPLOGOINFO = 5;
  State().mainBlocks[1].outputs[3].OPLOGOINFO = 9;
  page->RefreshFromMachine();
  const bool present[8] = {true, true, false, true, false, false, false, false};
  for (int o = 0; o < 8; ++o) EXPECT_EQ(page->Row(o).present, present[o]) << o;
  EXPECT_EQ(page->SelectedSlots(), (zeb::backgrounds::SlotBytes{0, 5, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  ClickHeader(7);
  for (int o = 0; o < 8; ++o) EXPECT_EQ(page->SelectedSlots()[o], 7) << o;
  EXPECT_EQ(page->LastColumn(), 7);
  page->ResetPage();
  for (int o = 0; o < 8; ++o) EXPECT_TRUE(page->Row(o).present);
}

// A status report: the grid shows the backgrounds of the banks now on the
// screens, but not while the inquiry runs.
TEST_F(BackgroundPage, StatusReportRefreshesTheGridOutsideTheInquiry) {
  const auto before = page->SelectedSlots();
  State().mainBlocks[1].outputs[1].OPLOGOINFO = 5;
  GetSystemContext().inquiryRunning = 1;
  page->OnDeviceEvent(EVT_STATUS, 0);
  GetSystemContext().inquiryRunning = 0;
  EXPECT_EQ(page->SelectedSlots(), before);
  page->OnDeviceEvent(EVT_STATUS, 0);
  EXPECT_EQ(page->SelectedSlots()[1], 5);
}

// The selection picture, decoded at the grid's first drawing, marks the chosen
// cell: it no longer looks like its unchosen neighbour.
TEST_F(BackgroundPage, TheChosenCellShowsTheSelectionPicture) {
  ClickCell(0, 2);
  ASSERT_TRUE(page->Row(0).selected[2]);
  ASSERT_FALSE(page->Row(0).selected[3]);
  const QImage shot = page->grab().toImage();
  const QImage chosen = shot.copy(page->Row(0).cells[2].ToQRect());
  const QImage plain = shot.copy(page->Row(0).cells[3].ToQRect());
  ASSERT_EQ(chosen.size(), plain.size());
  EXPECT_NE(chosen, plain);
}

// Rename without a header click names column 0; Enter writes the machine's
// names file, Escape leaves the name as it was.
TEST_F(BackgroundPage, RenameWritesTheMachinesNamesFile) {
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_RENAME);
  ASSERT_NE(page->NameEdit(), nullptr);
  EXPECT_TRUE(page->NameEdit()->isVisible());
  EXPECT_EQ(page->NameEdit()->maxLength(), 15);
  page->NameEdit()->setText(QStringLiteral("Sunrise"));
  page->HandleMessage(UM_EDIT_FINISH, 13, ZEB_BackgroundDlg::IDC_BKG_NAME_EDIT);
  EXPECT_FALSE(page->NameEdit()->isVisible());
  const QString file = GetBackgroundNamesFilePath(GetSystemContext().GetCurrentMacText());
  EXPECT_EQ(zeb::GetPrivateProfileString(QStringLiteral("BKGREMARKENAME"), QStringLiteral("BKGRENAMEREMARKS0"), QString(),
                                         64, file),
            QStringLiteral("Sunrise"));
  EXPECT_EQ(page->ColumnCaption(0), QStringLiteral("Sunrise"));
  ClickHeader(3);
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_RENAME);
  page->NameEdit()->setText(QStringLiteral("Dropped"));
  page->HandleMessage(UM_EDIT_FINISH, 27, ZEB_BackgroundDlg::IDC_BKG_NAME_EDIT);
  EXPECT_EQ(page->ColumnCaption(3), QStringLiteral("Select BKG-4"));
  EXPECT_EQ(page->ColumnCaption(7), QStringLiteral("Select BKG COLOR"));
  page->RefreshFromMachine();
  EXPECT_EQ(page->ColumnName(0), QStringLiteral("Sunrise"));
}

// A new project shows the names of its own machine folder, none of the old
// project's; the old project keeps its names file.
TEST_F(BackgroundPage, ANewProjectShowsNoNameOfTheOldOne) {
  page->OnToolCommand(ZEB_BackgroundDlg::IDC_BKG_RENAME);
  page->NameEdit()->setText(QStringLiteral("Sunrise"));
  page->HandleMessage(UM_EDIT_FINISH, 13, ZEB_BackgroundDlg::IDC_BKG_NAME_EDIT);
  const QString oldFile = GetBackgroundNamesFilePath(GetSystemContext().GetCurrentMacText());
  QDir().mkpath(folder.path() + "/Project/Fresh");
  IniWrite(folder.path() + "/Info.ini", QStringLiteral("Project"), QStringLiteral("FilePath"),
                folder.path() + "/Project/Fresh/Fresh.Prj");
  page->OnProjectReset();
  EXPECT_EQ(page->ColumnName(0), QString());
  EXPECT_EQ(page->ColumnCaption(0), QStringLiteral("Select BKG-1"));
  EXPECT_EQ(zeb::GetPrivateProfileString(QStringLiteral("BKGREMARKENAME"), QStringLiteral("BKGRENAMEREMARKS0"), QString(),
                                         64, oldFile),
            QStringLiteral("Sunrise"));
}

}  // namespace
