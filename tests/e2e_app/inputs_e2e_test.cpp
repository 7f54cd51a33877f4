// The inputs end to end: the main window in this process, the real link and a
// zeb-sim process whose machine at 127.0.0.20 has an HDMI input at 1080p, a DP
// input and a 4K board input at 3840 x 2160, a DVI input without signal and a
// LINK input. Expected payloads are written from the command layouts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <sstream>

#include "core/files/ini.h"
#include "core/files/project_paths.h"
#include "core/files/project_save.h"
#include "core/system_context.h"
#include "inputs/input_set_dlg.h"
#include "inputs/input_src_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/widget_app.h"

namespace {

using zeb::test::Pump;
using zeb::test::SimMachine;
using zeb::test::SimRunner;

const std::string kIp = "127.0.0.20";

using Logged = zeb::test::LoggedCommand;

std::vector<int> Bytes(std::initializer_list<int> head) {
  std::vector<int> p(32, 0x55);
  int i = 0;
  for (int b : head) p[size_t(i++)] = b;
  return p;
}

class InputsE2E : public ::testing::Test {
 protected:
  virtual std::vector<SimMachine> Machines() const { return {SimMachine{kIp, 8, "02:00:00:00:00:20", 8, 4}}; }
  virtual std::size_t MachineCount() const { return 1; }
  void SetUp() override {
    zeb::test::EnsureWidgetApp("test_e2e_app", true);
    sim = std::make_unique<SimRunner>(Machines(), SimRunner::Mode::Process);
    ASSERT_TRUE(sim->Start());
    for (const char* line : {"input 127.0.0.20 0 3 1920 1080", "input 127.0.0.20 1 5 3840 2160",
                             "input 127.0.0.20 2 12 3840 2160 0", "input 127.0.0.20 3 2 0 0",
                             "input 127.0.0.20 4 13 1920 1080"})
      ASSERT_TRUE(sim->Control(line)) << line;
    run = std::make_unique<zeb::test::MainWindowRun>(sim->BasePort());
    main = std::make_unique<CZEB_T1Dlg>();
    g_pMainDlg = main.get();
    main->Create();
    main->show();
    ASSERT_TRUE(zeb::test::ComesToRest(*main, MachineCount(), 60000));
    zeb::SendMessage(main.get(), WM_COMMAND, IDC_PAGE_FIRST + PAGE_INPUT_SETTING);
    panel = static_cast<ZEB_InputSrcDlg*>(main->LayoutWindow(zeb::layout::Win::InputsPanel));
    page = static_cast<ZEB_InputSetDlg*>(main->LayoutWindow(zeb::layout::Win::InputSetting));
    ASSERT_TRUE(panel && page);
    ASSERT_TRUE(Pump([&] { return panel->isVisible() && panel->Tile(4) != nullptr; }, 10000));
  }
  void TearDown() override {
    if (main) main->OnClose();
    main.reset();
    g_pMainDlg = nullptr;
    run.reset();
  }
  std::vector<Logged> Commands(int code, const std::string& ip = kIp) const {
    std::vector<Logged> out;
    for (Logged& c : zeb::test::LoggedCommandsOf(sim->LogLines(), ip))
      if (c.code == code) out.push_back(std::move(c));
    return out;
  }
  void ClickTile(const InputSrcCell* tile) {
    zeb::Rect r = tile->GetCellRect();
    r.Offset(0, -panel->ScrollY());
    QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(r.left + 10, r.top + 10));
  }
  void OpenGuard() {
    if (page->GuardShown()) page->OnGuardClick();
  }

  std::unique_ptr<SimRunner> sim;
  std::unique_ptr<zeb::test::MainWindowRun> run;
  std::unique_ptr<CZEB_T1Dlg> main;
  ZEB_InputSrcDlg* panel = nullptr;
  ZEB_InputSetDlg* page = nullptr;
};

TEST_F(InputsE2E, TilesNumberTheInputsAndAQuarterClickEditsItsWindow) {
  struct Case {
    const InputSrcCell* tile;
    const char* label;
    const char* number;
  } cases[] = {
      {panel->Tile(0), "HDMI", "1"},
      {panel->Tile(1), "DP-LEFTTOP", "2"},
      {panel->SplitGroup(0)->right.get(), "DP-RIGHTTOP", "3"},
      {panel->Tile(2), "HDMI", " 4   4K"},
      {panel->QuadGroup(0)->quarters[0].get(), "HDMI-A", "4"},
      {panel->QuadGroup(0)->quarters[3].get(), "HDMI-D", "7"},
      {panel->Tile(3), "DVI", "8"},
      {panel->Tile(4), "LINK", "LINK  1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tile->GetName(), QString::fromLatin1(c.label));
    EXPECT_EQ(c.tile->GetNumberText(), QString::fromLatin1(c.number)) << c.label;
  }
  EXPECT_EQ(panel->Tile(3)->GetSignalText(), QStringLiteral("NO SIGNAL"));
  const std::size_t before = sim->LogLines().size();
  OpenGuard();
  ClickTile(panel->QuadGroup(0)->quarters[2].get());
  EXPECT_EQ(page->EditedInput(), 2);
  EXPECT_EQ(page->EditedWindow(), 2);
  Pump([] { return false; }, 300);
  const auto lines = sim->LogLines();
  for (std::size_t i = before; i < lines.size(); ++i)
    for (int code : {24, 25, 26, 27}) EXPECT_EQ(lines[i].find(" CMD " + std::to_string(code) + " "), std::string::npos) << lines[i];
}

TEST_F(InputsE2E, EdidResetAndWindowParkingReachTheMachineByteExact) {
  OpenGuard();
  ClickTile(panel->Tile(0));
  ASSERT_EQ(page->EditedInput(), 0);
  QTest::mouseClick(&page->Button(ZEB_InputSetDlg::IDC_EDID_RESET), Qt::LeftButton);
  EXPECT_TRUE(main->BusyWindow().isVisible());
  ASSERT_TRUE(Pump([&] { return !Commands(24).empty(); }, 10000));
  EXPECT_EQ(Commands(24)[0].p, Bytes({0x00, 0x00, 0xFE, 0x80, 0x07, 0x38, 0x04, 0x70, 0x17, 0xDC, 0x00, 0x98, 0x08, 0x40,
                                      0x00, 0x4C, 0x04, 0x04, 0x00}));
  EXPECT_TRUE(Pump([&] { return !main->BusyWindow().isVisible(); }, 5000));

  ClickTile(panel->QuadGroup(0)->quarters[2].get());
  ASSERT_EQ(page->EditedWindow(), 2);
  CGdipButton& onOff = page->Button(ZEB_InputSetDlg::IDC_CROP_ONOFF);
  onOff.SetChecked(1);
  QTest::mouseClick(&onOff, Qt::LeftButton);
  ASSERT_TRUE(Pump([&] { return Commands(27).size() >= 4; }, 10000));
  const auto windows = Commands(27);
  for (int w = 0; w < 4; ++w) EXPECT_EQ(windows[size_t(w)].p[1], w + 1);
  EXPECT_EQ(windows[2].p, Bytes({0x02, 0x03, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x0F, 0x70, 0x08}));
}

// A name typed into a tile's name box goes to the machine's input-name file and,
// at the close, into the project file; an opened project leaves the pages beside
// the panel on the panel's selected input.
TEST_F(InputsE2E, ARenamedInputIsInTheProjectFileAndAnOpenKeepsTheSelection) {
  const QString project = run->Path() + "/Project/P1/P1.Prj";
  QDir().mkpath(run->Path() + "/Project/P1");
  IniWrite(run->Path() + "/Info.ini", QStringLiteral("Project"), QStringLiteral("FilePath"), project);
  OpenGuard();
  ClickTile(panel->Tile(1));
  ASSERT_EQ(page->EditedInput(), 1);

  zeb::Rect box = panel->Tile(0)->SecondTextBox();
  box.Offset(0, -panel->ScrollY());
  QTest::mouseDClick(panel, Qt::LeftButton, {}, QPoint(box.left + box.Width() / 2, box.top + box.Height() / 2));
  ASSERT_TRUE(panel->RenameEdit() && panel->RenameEdit()->isVisible());
  panel->RenameEdit()->selectAll();
  QTest::keyClicks(panel->RenameEdit(), QStringLiteral("Camera"));
  QTest::keyClick(panel->RenameEdit(), Qt::Key_Return);
  ASSERT_TRUE(Pump([&] { return !panel->RenameEdit()->isVisible(); }, 3000));
  EXPECT_EQ(panel->GetInputRemarkName(0), QStringLiteral("Camera"));
  EXPECT_TRUE(QFile::exists(GetInputNamesFilePath(GetSystemContext().GetCurrentMacText())));
  EXPECT_EQ(ReadInputName(0), QStringLiteral("Camera")) << "the machine's input-name file holds it";

  // The project is written, the pages edit another input, the project is opened again.
  const QString path = project;
  ASSERT_EQ(main->OnProjectCommand(PRJOP_SAVE_AS, reinterpret_cast<zeb::LPARAM>(&path)), kProjectOpDone);
  page->SelectInput(0);
  ASSERT_EQ(page->EditedInput(), 0);
  ASSERT_EQ(main->OnProjectCommand(PRJOP_OPEN, reinterpret_cast<zeb::LPARAM>(&path)), kProjectOpDone);
  EXPECT_EQ(page->EditedInput(), 1) << "the panel's selection was sent again";

  main->OnClose();
  main.reset();
  g_pMainDlg = nullptr;
  QFile f(project);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  EXPECT_TRUE(bytes.contains("IPREMARKNAME0=Camera\r\n")) << bytes.right(600).constData();
}

// A second machine at 127.0.0.31 on links 0 and 1: choosing its first input
// as the source of LINK 1 sends code 47 to it once for each link.
class LinkE2E : public InputsE2E {
 protected:
  std::vector<SimMachine> Machines() const override {
    return {SimMachine{kIp, 8, "02:00:00:00:00:20", 8, 4}, SimMachine{"127.0.0.31", 8, "02:00:00:00:00:31", 8, 4}};
  }
  std::size_t MachineCount() const override { return 2; }
};

TEST_F(LinkE2E, OkSendsTheChosenSourceToTheLinkedMachine) {
  CSystemContext& c = GetSystemContext();
  // The linked machine's inputs are known once the program has asked it for its state.
  c.QueryOtherMachines();
  ASSERT_TRUE(Pump([&] {
    const MachineState* other = c.GetStateByIp("127.0.0.31");
    return other && other->inputs[0].IsPresent();
  }, 20000));
  ASSERT_TRUE(sim->Control("linktable 127.0.0.20 31 31 0 0"));
  ASSERT_TRUE(Pump([&] { return c.GetCurrentLinkTable() && c.GetCurrentLinkTable()->linkOn[1] == 31; }, 10000));
  OpenGuard();
  ClickTile(panel->Tile(4));
  ASSERT_EQ(page->EditedInput(), 4);
  page->OnOpenLinkLists();
  page->OnMachineBox(0);
  // The page fills its lists when the new link table's event reaches it, a
  // turn after the table itself: "N/A" alone until then.
  CDropButton& list = page->LinkList(0);
  ASSERT_TRUE(Pump([&] { return list.GetCount() > 1; }, 10000)) << "the list holds no input of the linked machine";
  list.SetCurSel(0);
  QTest::mouseClick(&page->LinkOk(0), Qt::LeftButton);
  ASSERT_TRUE(Pump([&] { return Commands(47, "127.0.0.31").size() >= 2; }, 10000))
      << Commands(47, "127.0.0.31").size() << " of the two commands reached the linked machine";
  Pump([] { return false; }, 300);
  const auto sent = Commands(47, "127.0.0.31");
  ASSERT_EQ(sent.size(), 2u);
  // The linked machine's first input sits on its first input board, in slot 7 of
  // a model-8 chassis (slots 0..5 carry output and video boards, 6 the LINK boards).
  for (const Logged& l : sent) EXPECT_EQ(l.p, Bytes({0x00, 0x07, 0x00, 0x00, 0x1F}));
}

}  // namespace
