// The multiviewer editor as a user drives it on the offscreen platform: label
// commands, the typed-character check, Download and its overlap stop, the
// input page's page command, the reload from the machine, the mouse on the
// canvas and the user layout files. Expected payloads come from the layouts
// of the label and input-window commands, written out here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <vector>

#include "core/files/ini.h"
#include "core/files/path_utils.h"
#include "core/system_context.h"
#include "outputs/multiviewer_dlg.h"
#include "tests/core/device_fixture.h"
#include "tests/support/edited_banks.h"
#include "tests/support/preset_slots_probe.h"
#include "tests/support/widget_app.h"
#include "ui/dialog_seams.h"

using zeb::test::RecordingLink;
using Bytes = std::vector<std::uint8_t>;

namespace {

constexpr std::uint8_t F = 0x55;

class MultiviewerPage : public ::testing::Test {
 protected:
  void SetUp() override {
    zeb::test::ResetContext();
    zeb::outputs::Layouts() = zeb::outputs::BuiltInLayouts();
    qputenv("ZEB_PROGRAM_DIR", (dir.path() + "/").toUtf8());
    MachineState& s = zeb::test::AddMachineEditingMain1Aux0();
    for (InputRecord& r : s.inputs) r.IPBOARDSLOT = r.IPBOARDINDEX = 0xFF;
    // Twenty inputs on slots 1..5, ports 0..3.
    for (int i = 0; i < 20; ++i) {
      InputRecord& r = s.inputs[i];
      r.IPBOARDSLOT = std::uint8_t(1 + i / 4), r.IPBOARDINDEX = std::uint8_t(i % 4), r.IPBOARDTYPE = 1;
    }
    GetSystemContext().NumberInputs(&s);
    pages.Add(&misc);
    page = std::make_unique<ZEB_AuxPvwDlg>(nullptr, &misc);
    page->Create();
    page->resize(1500, 1040);  // as the MISC page gives it on a 1920 x 1080 screen
    page->show();
    QApplication::setActiveWindow(page.get());
    QApplication::processEvents();
  }
  void TearDown() override {
    page.reset();
    qunsetenv("ZEB_PROGRAM_DIR");
    zeb::test::ResetContext();
  }
  static std::vector<zeb::test::Sent> Commands(int code) {
    std::vector<zeb::test::Sent> out;
    for (const auto& s : RecordingLink::Commands())
      if (s.code == code) out.push_back(s);
    return out;
  }
  static void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  void Type(const QString& text) {
    page->LabelEdit().setFocus();
    for (QChar c : text) QTest::keyClicks(&page->LabelEdit(), QString(c));
    QApplication::processEvents();
  }
  QPoint Centre(const zeb::Rect& r) const { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

  bool app = (zeb::test::EnsureWidgetApp("test_outputs"), true);
  QTemporaryDir dir;
  RecordingLink link;
  std::vector<QString> shown;
  zeb::ScopedDialogSeams seams{zeb::DialogSeams{[this](const QString& t, int) {
                                                  shown.push_back(t);
                                                  return 1;
                                                },
                                                {}, {}, {}, {}}};
  zeb::test::ProbedHost pages{nullptr};
  zeb::test::PlainPage misc;
  std::unique_ptr<ZEB_AuxPvwDlg> page;
};

// "ab1", Add Label: label 0 at 0, 0 in red, size 7, one code 49 with the text in capitals.
TEST_F(MultiviewerPage, AddLabelSendsItsPayload) {
  Type(QStringLiteral("ab1"));
  page->ToolButton(ZEB_AuxPvwDlg::TOOL_ADD_LABEL).click();
  EXPECT_EQ(page->LabelEdit().text(), QStringLiteral("AB1"));
  const auto sent = Commands(49);
  ASSERT_EQ(sent.size(), 1u);
  Bytes want(32, 0);
  want[5] = 0x00, want[6] = 0x00, want[7] = 0xFF, want[8] = 0x07;  // blue, green, red, size
  want[9] = 0x41, want[10] = 0x42, want[11] = 0x31;
  want[29] = F, want[30] = F, want[31] = 0xAA;
  EXPECT_EQ(sent[0].bytes, want);
  EXPECT_EQ(+page->Label(0).labelShown, 1);
  EXPECT_GE(page->Label(0).labelWidth, 64u);
  EXPECT_GE(page->Label(0).labelHeight, 64u);
  EXPECT_TRUE(shown.empty());

  // A long text reaches the machine cut at 20 characters.
  page->LabelEdit().setText(QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
  page->ToolButton(ZEB_AuxPvwDlg::TOOL_ADD_LABEL).click();
  const auto second = Commands(49);
  ASSERT_EQ(second.size(), 2u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(+second[1].bytes[std::size_t(9 + i)], 'A' + i) << i;
  EXPECT_EQ(+second[1].bytes[29], F);
  EXPECT_EQ(page->Label(1).labelText.View().size(), 20u);

  // Delete All: one command flagged 0xBB, every label off.
  page->ToolButton(ZEB_AuxPvwDlg::TOOL_DELETE_ALL_LABELS).click();
  const auto all = Commands(49);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(+all[2].bytes[31], 0xBB);
  EXPECT_EQ(+page->Label(0).labelShown, 0);
}

TEST_F(MultiviewerPage, IllegalCharactersAreRefusedAndRemoved) {
  for (const QString& bad : {QStringLiteral("["), QStringLiteral("_"), QStringLiteral("~")}) {
    shown.clear();
    page->LabelEdit().setText(QStringLiteral("AB"));
    Type(bad);
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("Illegal Input")}) << bad.toStdString();
    EXPECT_EQ(page->LabelEdit().text(), QStringLiteral("AB"));
  }
  shown.clear();
  Type(QStringLiteral("c"));
  QTest::keyClick(&page->LabelEdit(), Qt::Key_Backspace);
  QApplication::processEvents();
  EXPECT_TRUE(shown.empty());
  page->LabelEdit().setText(QString());
  page->ToolButton(ZEB_AuxPvwDlg::TOOL_ADD_LABEL).click();
  EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("Label Is Empty")});
  EXPECT_TRUE(Commands(49).empty());
}

TEST_F(MultiviewerPage, DownloadSendsBothSectionsThenApplyLater) {
  QElapsedTimer t;
  t.start();
  page->DownloadButton().click();
  auto sections = RecordingLink::Of(zeb::test::Sent::Section);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].code, 13);
  EXPECT_EQ(sections[1].code, 20);
  EXPECT_TRUE(Commands(86).empty());  // not yet: the machine takes the sections first
  const MachineState& s = *GetSystemContext().GetCurrentState();
  EXPECT_EQ(+s.mvBusWindows[4].mvShown, 1);
  EXPECT_EQ(+s.mvBusWindows[4].mvKind, 1);
  EXPECT_EQ(+s.mvInputWindows[9].mvX, 1728);
  while (Commands(86).empty() && t.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_GE(t.elapsed(), ZEB_AuxPvwDlg::kApplyDelayMs);
  ASSERT_EQ(Commands(86).size(), 1u);
  EXPECT_EQ(Commands(86)[0].bytes, Bytes(32, F));

  // Overlapping shown windows: the message and nothing sent.
  RecordingLink::Clear();
  zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][5].hs = 191;
  page->DownloadButton().click();
  Pump(300);
  EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("OSD Windows Have Overlapping!")});
  EXPECT_TRUE(RecordingLink::Commands().empty());
  EXPECT_TRUE(RecordingLink::Of(zeb::test::Sent::Section).empty());
}

// With the preference on, the bus windows follow the take targets and Download runs.
TEST_F(MultiviewerPage, BusWindowsFollowTheTakeTargets) {
  CSystemContext& c = GetSystemContext();
  c.mainTakeFlag = 1, c.auxTakeFlag = 0;
  c.preferences[0] = 0;
  page->ApplyFollowKeyboardPreference();
  EXPECT_TRUE(RecordingLink::Of(zeb::test::Sent::Section).empty());
  EXPECT_TRUE(zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][2].on);
  c.preferences[0] = 1;
  page->ApplyFollowKeyboardPreference();
  const zeb::outputs::Layout& l = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout];
  EXPECT_TRUE(l[0].on && l[1].on);
  EXPECT_FALSE(l[2].on || l[3].on);
  EXPECT_EQ(RecordingLink::Of(zeb::test::Sent::Section).size(), 2u);
  EXPECT_EQ(+c.GetCurrentState()->mvBusWindows[2].mvShown, 0);
}

// The colour picked on the swatch goes with the next added label.
TEST_F(MultiviewerPage, PickedColourGoesWithTheNextLabel) {
  zeb::ScopedDialogSeams colour{zeb::DialogSeams{{}, {}, {}, {}, [](QWidget*, zeb::ColorRef) {
                                                   return std::optional<zeb::ColorRef>(0x0080FF);  // red 255, green 128
                                                 }}};
  QTest::mouseClick(page.get(), Qt::LeftButton, {}, Centre(page->SwatchRect()));
  EXPECT_EQ(page->LabelColor(), 0x0080FFu);
  page->LabelEdit().setText(QStringLiteral("X"));
  page->ToolButton(ZEB_AuxPvwDlg::TOOL_ADD_LABEL).click();
  ASSERT_EQ(Commands(49).size(), 1u);
  const Bytes p = Commands(49)[0].bytes;
  EXPECT_EQ(+p[5], 0);
  EXPECT_EQ(+p[6], 128);
  EXPECT_EQ(+p[7], 255);
}

// Four per page, page 10: cells 36..39 and 0..5 go out as slot and port/sub-index pairs.
TEST_F(MultiviewerPage, InputPageSendsTheSelectedPage) {
  ZEB_InputSetOSDDlg& in = page->InputPage();
  page->Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE).SetValue(4);
  page->OnEditCommitted(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE);
  page->ToolButton(ZEB_AuxPvwDlg::TOOL_INPUT_PAGE).click();
  ASSERT_TRUE(in.isVisible());
  in.ResetCells();
  // Cells 0..19 hold the twenty inputs; 20..39 repeat them.
  const zeb::Rect& p10 = in.Geometry().pages[9];
  QTest::mouseClick(&in, Qt::LeftButton, {}, QPoint(p10.left + 10, p10.top + 2));
  const auto sent = Commands(22);
  ASSERT_EQ(sent.size(), 1u);
  Bytes want(32, F);
  const int cells[10] = {36, 37, 38, 39, 0, 1, 2, 3, 4, 5};
  for (int k = 0; k < 10; ++k) {
    const int input = cells[k] % 20;
    want[std::size_t(2 * k)] = std::uint8_t(1 + input / 4);
    want[std::size_t(2 * k + 1)] = std::uint8_t(input % 4);
  }
  want[31] = 0xAA;
  EXPECT_EQ(sent[0].bytes, want);

  // Fewer pages: the selection follows and stepping past the end sends nothing.
  page->Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE).SetValue(10);
  page->OnEditCommitted(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE);
  EXPECT_EQ(in.Pages().SelectedPage(), 3);
  RecordingLink::Clear();
  page->MoveCellSelection(true);
  EXPECT_TRUE(Commands(22).empty());
  page->MoveCellSelection(false);
  EXPECT_EQ(Commands(22).size(), 1u);
  EXPECT_EQ(in.Pages().SelectedPage(), 2);

  // A whole input put into the selected cell.
  QTest::mouseClick(&in, Qt::LeftButton, {}, Centre(in.Geometry().cells[21]));
  RecordingLink::Clear();
  page->PutInput(7);
  ASSERT_EQ(Commands(22).size(), 1u);
  EXPECT_EQ(in.Pages().At(21).key, 2 | 3 << 8);
  EXPECT_EQ(+Commands(22)[0].bytes[2], 2);
  EXPECT_EQ(+Commands(22)[0].bytes[3], 3);

  QTest::mouseClick(in.CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(in.isVisible());
}

// The selection picture, decoded at the input page's first drawing, frames the
// chosen cell: its top edge no longer looks like the next cell's.
TEST_F(MultiviewerPage, TheChosenInputCellIsFramed) {
  ZEB_InputSetOSDDlg& in = page->InputPage();
  page->ToolButton(ZEB_AuxPvwDlg::TOOL_INPUT_PAGE).click();
  ASSERT_TRUE(in.isVisible());
  ASSERT_EQ(in.Pages().SelectedCell(), 0);
  const QImage shot = in.grab().toImage();
  auto topEdge = [&](int c) {
    const zeb::Rect& r = in.Geometry().cells[std::size_t(c)];
    return shot.copy(QRect(r.left + 10, r.top + 1, r.Width() - 20, 3));
  };
  EXPECT_NE(topEdge(0), topEdge(1));
}

// An input dragged from the inputs panel lands in the cell under the pointer; a
// drop outside the input page changes nothing.
TEST_F(MultiviewerPage, DraggedInputLandsInTheCellUnderThePointer) {
  ZEB_InputSetOSDDlg& in = page->InputPage();
  page->ToolButton(ZEB_AuxPvwDlg::TOOL_INPUT_PAGE).click();
  ASSERT_TRUE(in.isVisible());
  QApplication::processEvents();
  const QPoint cell3 = in.mapToGlobal(Centre(in.Geometry().cells[3]));
  const QPoint outside = in.mapToGlobal(QPoint(in.width() + 50, 10));
  page->DragInputOver(12, zeb::Point{outside.x(), outside.y()});
  EXPECT_TRUE(Commands(22).empty());
  page->DragInputOver(-1, zeb::Point{cell3.x(), cell3.y()});  // cursor feedback only
  EXPECT_TRUE(Commands(22).empty());
  page->DragInputOver(12, zeb::Point{cell3.x(), cell3.y()});
  ASSERT_EQ(Commands(22).size(), 1u);
  EXPECT_EQ(in.Pages().At(3).key, 4 | 0 << 8);
  EXPECT_EQ(+Commands(22)[0].bytes[6], 4);  // window 4 of page 0 from slot 4, port 0
  EXPECT_EQ(+Commands(22)[0].bytes[7], 0);
  EXPECT_EQ(in.Pages().SelectedCell(), 0);  // a drop does not select the cell
}

TEST_F(MultiviewerPage, ReloadTakesTheMachinesLayoutAndFillsUnknownCells) {
  MachineState& s = *GetSystemContext().GetCurrentState();
  for (int k = 0; k < 10; ++k) {
    MvInputWindow& r = s.mvInputWindows[k];
    r.mvShown = k < 3 ? 1 : 0;
    r.mvX = std::uint16_t(300 * k), r.mvY = 900, r.mvWidth = 300, r.mvHeight = 180;
    r.mvInput = k == 1 ? 9 : 2, r.mvPage = k == 1 ? 9 : 1;  // window 2 from no input the machine has
  }
  s.mvBusWindows[0].mvShown = 0;
  s.osdLabels[5].labelShown = 1;
  s.osdLabels[5].labelText.Assign(u"CAM");
  pages.probe.TakeViewersPlaced();
  page->LoadLayoutFromMachine();
  EXPECT_EQ(pages.probe.TakeViewersPlaced(), 1) << "the preset slots' live viewers follow the new layout";
  EXPECT_EQ(page->InputsPerPage(), 3);
  EXPECT_EQ(page->InputPage().Pages().PerPage(), 3u);
  const zeb::outputs::Layout& l = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout];
  EXPECT_FALSE(l[0].on);
  EXPECT_EQ(l[5].hs, 300);
  EXPECT_EQ(page->WindowCaption(0), 5);  // slot 2 port 1: input 5
  EXPECT_EQ(+page->Label(5).labelShown, 1);
  const zeb::outputs::Cell unknown = page->InputPage().Pages().At(1);
  EXPECT_EQ(unknown, (zeb::outputs::Cell{1, 0, 0}));
  EXPECT_EQ(page->InputPage().Pages().At(0).key, 2 | 1 << 8);
}

TEST_F(MultiviewerPage, MouseMovesAndResizesWithinLimits) {
  const zeb::Rect in = page->CanvasInner();
  // AUX PGM dragged far left: HS 0, size kept.
  const QPoint start = Centre(page->ItemRect(2));
  QTest::mousePress(page.get(), Qt::LeftButton, {}, start);
  const QPoint left(start.x() - (in.Width() * 3) / 4, start.y());
  QMouseEvent move(QEvent::MouseMove, QPointF(left), page->mapToGlobal(QPointF(left)), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(page.get(), &move);
  QTest::mouseRelease(page.get(), Qt::LeftButton, {}, left);
  EXPECT_EQ(page->SelectedItem(), 2);
  EXPECT_EQ(zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][2].hs, 0);
  EXPECT_EQ(zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][2].hact, 960);

  // Input windows 2 and 1 grabbed at their bottom-right corners and pulled to the far corner.
  zeb::outputs::Layout& l = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout];
  l = zeb::outputs::BuiltInLayouts()[0];
  for (int w = 0; w < 4; ++w) l[std::size_t(w)].on = false;
  l[4] = zeb::outputs::Window{0, 100, 192, 120, true};
  l[5] = zeb::outputs::Window{400, 100, 192, 120, true};
  page->resize(1501, 1040);
  QApplication::processEvents();
  for (int w : {5, 4}) {
    SCOPED_TRACE(w);
    const zeb::Rect r = page->ItemRect(w);
    const QPoint corner(r.right - 1, r.bottom - 1);
    QTest::mousePress(page.get(), Qt::LeftButton, {}, corner);
    const QPoint far(in.right - 2, in.bottom - 2);
    QMouseEvent drag(QEvent::MouseMove, QPointF(far), page->mapToGlobal(QPointF(far)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(page.get(), &drag);
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, far);
    const zeb::outputs::Window& win = l[std::size_t(w)];
    if (w == 5) {
      EXPECT_LE(win.hact, 960);
      EXPECT_GE(win.hact, 950);
      EXPECT_LE(win.vact, 540);
      EXPECT_GE(win.vact, 530);
    } else {
      EXPECT_GT(win.hact, 1700);  // input window 1 has no maximum
      EXPECT_GT(win.vact, 900);
    }
  }
}

// A thumbnail applies only when dragged onto the canvas; a click applies nothing.
TEST_F(MultiviewerPage, ThumbnailDraggedOntoTheCanvasIsApplied) {
  const QPoint thumb = Centre(page->LayoutRect(2));
  QTest::mouseClick(page.get(), Qt::LeftButton, {}, thumb);
  EXPECT_EQ(page->AppliedLayout(), 0);
  EXPECT_EQ(zeb::outputs::Layouts()[zeb::outputs::kEditedLayout], zeb::outputs::BuiltInLayouts()[0]);

  const QPoint onCanvas = Centre(page->LayoutRect(5));
  for (const QPoint& release : {QPoint(thumb.x() + 40, thumb.y()), onCanvas}) {
    QTest::mousePress(page.get(), Qt::LeftButton, {}, thumb);
    QMouseEvent move(QEvent::MouseMove, QPointF(release), page->mapToGlobal(QPointF(release)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(page.get(), &move);
    QTest::mouseRelease(page.get(), Qt::LeftButton, {}, release);
  }
  EXPECT_EQ(page->AppliedLayout(), 2);
  EXPECT_EQ(zeb::outputs::Layouts()[zeb::outputs::kEditedLayout], zeb::outputs::BuiltInLayouts()[2]);
  EXPECT_EQ(page->InputsPerPage(), 4);
  EXPECT_EQ(int(page->Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE).GetValue()), 4);
  EXPECT_EQ(page->InputPage().Pages().PerPage(), 4u);
  // The machine's first ten inputs become the input windows' sources (sent with the next Download).
  const MachineState& s = *GetSystemContext().GetCurrentState();
  EXPECT_EQ(+s.mvInputWindows[5].mvInput, 2);
  EXPECT_EQ(+s.mvInputWindows[5].mvPage, 1);
  EXPECT_TRUE(RecordingLink::Commands().empty());
}

TEST_F(MultiviewerPage, TypedValuesAreHeldInsideTheRaster) {
  struct Case {
    int window, hs, edit, value, field, want;
  } cases[] = {
      {4, 100, ZEB_AuxPvwDlg::IDC_MV_HPOS, 1900, 0, 1728},
      {5, 100, ZEB_AuxPvwDlg::IDC_MV_HACTIVE, 1500, 2, 960},
      {4, 100, ZEB_AuxPvwDlg::IDC_MV_HACTIVE, 1500, 2, 1500},
      {6, 384, ZEB_AuxPvwDlg::IDC_MV_VACTIVE, 1000, 3, 120},  // at VS 960 only 120 are left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.window);
    zeb::outputs::Layouts()[zeb::outputs::kEditedLayout] = zeb::outputs::BuiltInLayouts()[0];
    zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][std::size_t(c.window)].hs = c.hs;
    page->resize(page->width() + 1, 1040);  // a layout pass selects window 0
    QApplication::processEvents();
    const zeb::Rect r = page->ItemRect(c.window);
    QTest::mouseClick(page.get(), Qt::LeftButton, {}, Centre(r));
    ASSERT_EQ(page->SelectedItem(), c.window);
    page->Edit(c.edit).SetValue(float(c.value));
    page->OnEditCommitted(c.edit);
    const zeb::outputs::Window& w = zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][std::size_t(c.window)];
    const std::int32_t got[4] = {w.hs, w.vs, w.hact, w.vact};
    EXPECT_EQ(got[c.field], c.want);
    EXPECT_EQ(int(page->Edit(c.edit).GetValue()), c.want);
  }
  page->Edit(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE).SetValue(3);
  page->OnEditCommitted(ZEB_AuxPvwDlg::IDC_MV_INPUTS_PER_PAGE);
  for (int w = 4; w < 14; ++w) EXPECT_EQ(zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][std::size_t(w)].on, w < 7) << w;
}

TEST_F(MultiviewerPage, UserLayoutsAreSavedInTheirFiles) {
  page->OnSaveUserLayout(ZEB_AuxPvwDlg::IDC_MV_SAVE_USER_FIRST + 1);
  const QString two = dir.path() + "/PVWUSER2.ini";
  EXPECT_EQ(IniRead(two, QStringLiteral("PREVIEWNODESTR4"), QStringLiteral("PREVIEWVS")), QStringLiteral("960"));
  EXPECT_EQ(zeb::outputs::Layouts()[3], zeb::outputs::Layouts()[zeb::outputs::kEditedLayout]);
  // Without a project user layout 3 has no file: nothing is created anywhere.
  IniWrite(dir.path() + "/Info.ini", QStringLiteral("Project"), QStringLiteral("FilePath"), QString());
  page->OnSaveUserLayout(ZEB_AuxPvwDlg::IDC_MV_SAVE_USER_FIRST + 2);
  EXPECT_TRUE(zeb::outputs::UserLayoutPath(2).isEmpty());
  EXPECT_FALSE(QFile::exists(QStringLiteral("PVWUSER3.ini")));
  EXPECT_EQ(zeb::outputs::Layouts()[4], zeb::outputs::Layouts()[zeb::outputs::kEditedLayout]);
  // Overlapping: neither table nor file changes.
  zeb::outputs::Layouts()[zeb::outputs::kEditedLayout][4].hs = 100;
  page->OnSaveUserLayout(ZEB_AuxPvwDlg::IDC_MV_SAVE_USER_FIRST);
  EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("OSD Windows Have Overlapping!")});
  EXPECT_FALSE(QFile::exists(dir.path() + "/PVWUSER1.ini"));
  EXPECT_EQ(zeb::outputs::Layouts()[2], zeb::outputs::BuiltInLayouts()[2]);
}

}  // namespace
