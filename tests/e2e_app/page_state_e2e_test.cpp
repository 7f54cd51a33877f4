// Pages that must show what the user chose, and nothing left from before: the
// rear panel's output sockets open the output they are labelled with, a new
// project empties every page that showed the old one, an opened project shows
// its own names and no layer of the old one, and the Input Setting
// page shows the chosen input's own values. The main window in this process on
// the real X server, clicks and typing through the X pointer and keyboard,
// bytes read at a zeb-sim process, pixels read from the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <string>
#include <vector>

#include "backgrounds/background_dlg.h"
#include "core/files/ini.h"
#include "core/files/project_format.h"
#include "core/files/project_list.h"
#include "core/files/project_paths.h"
#include "core/files/project_save.h"
#include "core/system_context.h"
#include "inputs/input_set_dlg.h"
#include "inputs/input_src_dlg.h"
#include "layers/layer_info_dlg.h"
#include "layers/layer_temp_cell.h"
#include "layers/layer_temp_dlg.h"
#include "layers/layer_template_files.h"
#include "machines/destination_dlg.h"
#include "machines/rear_panel.h"
#include "mainwindow/zeb_t1dlg.h"
#include "outputs/output_info_dlg.h"
#include "projects/project_dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"
#include "ui/message_dlg.h"

namespace {

using zeb::test::Pump;
using zeb::test::Settle;
using zeb::test::SimMachine;
using zeb::test::XClick;
using Logged = zeb::test::LoggedCommand;

const std::string kIp = "127.0.0.9";
const char kMac[] = "02:00:00:00:00:09";
constexpr int kNoSignal = 8;  // the first input position the machine plays without a signal
constexpr int kLink = 36;     // LINK1

// Pixels near the panels' orange (the zoom window's frame), counted on the screen.
int OrangePixels(const QWidget& w, const zeb::Rect& r) {
  const QPoint at = w.mapToGlobal(QPoint(r.left, r.top));
  const QImage img =
      QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), r.Width(), r.Height()).toImage();
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      n += std::abs(c.red() - 0xEF) < 40 && std::abs(c.green() - 0x9C) < 40 && c.blue() < 60;
    }
  return n;
}

class PageStateE2E : public zeb::test::ProgramByPointer {
 protected:
  // Four main output boards; inputs 1..8 with a signal, the rest without, LINK1..4 at 37..40.
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, kMac, 8, 4}}; }
  void PrepareSim() override { ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0")); }

  template <typename Page>
  Page& PageOf(int page) {
    auto* p = dynamic_cast<Page*>(main->Host().PageWindow(page));
    EXPECT_NE(p, nullptr) << "page " << page;
    return *p;
  }
  ZEB_InputSrcDlg& Panel() { return *static_cast<ZEB_InputSrcDlg*>(main->LayoutWindow(zeb::layout::Win::InputsPanel)); }
  void Idle() {
    Pump([&] { return !main->BusyWindow().isVisible() && main->isEnabled(); }, 20000);
    Settle(200);
  }
  // A tile of the inputs panel brought into its band with the scroll buttons, then clicked.
  void ClickTile(int position) {
    ZEB_InputSrcDlg& panel = Panel();
    const InputSrcCell* tile = panel.Tile(position);
    ASSERT_NE(tile, nullptr) << "no tile for input position " << position;
    const auto offset = [&] { return tile->GetCellRect().top - panel.ScrollY(); };
    for (int i = 0; i < 80 && (offset() < 36 || offset() + tile->GetCellRect().Height() > panel.VisibleBottom()); ++i) {
      ASSERT_TRUE(XClick(&panel.ScrollButton(offset() < 36 ? 0 : 1)));
      Settle(60);
    }
    const zeb::Rect& r = tile->GetCellRect();
    Click(&panel, QPoint(r.left + r.Width() / 2, r.top - panel.ScrollY() + r.Height() / 2));
  }

  // Input 1 renamed "Camera" on the Input Setting page's panel, then a layer on
  // input 1 dragged onto the Main canvas: the layer panel shows it.
  void RenameInputAndPlaceLayer() {
    ShowPage(PAGE_INPUT_SETTING);
    ZEB_InputSrcDlg& panel = Panel();
    ASSERT_TRUE(Pump([&] { return panel.PanelMode() == 0; }, 10000));
    const zeb::Rect name = panel.Tile(0)->SecondTextBox();
    ASSERT_TRUE(
        zeb::test::XDoubleClick(&panel, QPoint(name.left + name.Width() / 2, name.top - panel.ScrollY() + name.Height() / 2)));
    ASSERT_TRUE(Pump([&] { return panel.RenameEdit() && panel.RenameEdit()->isVisible(); }, 5000));
    ASSERT_TRUE(zeb::test::XType(QStringLiteral("Camera")));
    ASSERT_TRUE(zeb::test::XKey("Return"));
    ASSERT_TRUE(Pump([&] { return panel.Tile(0)->GetRemark() == QStringLiteral("Camera"); }, 5000));

    ShowPage(PAGE_LAYER);
    ASSERT_TRUE(Pump([&] { return panel.PanelMode() == 1; }, 10000));
    ZEB_LayerInfoDlg& layerPanel = main->LayerInfo();
    {
      const zeb::Rect& r = panel.Tile(0)->GetCellRect();
      const QPoint from = panel.mapToGlobal(QPoint(r.left + r.Width() / 2, r.top - panel.ScrollY() + r.Height() / 2));
      QWidget& canvas = main->MainLayer();
      const QPoint to = canvas.mapToGlobal(QPoint(canvas.width() / 3, canvas.height() / 3));
      zeb::test::XPointer pointer;
      pointer.Press(from);
      for (int k = 1; k <= 8; ++k) pointer.MoveTo(from + (to - from) * k / 8);
      Settle(100);
      pointer.Release();
    }
    ASSERT_TRUE(Pump([&] { return layerPanel.GetSelectedLayer() != ZEB_LayerInfoDlg::kNoLayer; }, 10000));
    Idle();
    ASSERT_TRUE(layerPanel.Edit(ZEB_LayerInfoDlg::IDC_HACT).isEnabled());
    ASSERT_GT(OrangePixels(layerPanel, layerPanel.DrawArea()), 0) << "the layer's zoom window is not drawn";
  }

  // On the PROJECT page: a mode button, then the name typed over the old one.
  void ChooseProject(ZEB_ProjectDlg& projects, int mode, const QString& name) {
    Click(projects.Button(mode));
    Click(&projects.NameBox());
    ASSERT_TRUE(zeb::test::XKey("ctrl+a"));
    ASSERT_TRUE(zeb::test::XType(name));
  }

  // Clicks ok; the question that follows (sending the project data) is
  // answered CANCEL. It runs its own loop, so CANCEL is clicked from a timer,
  // as the fixture clicks OK. mark: the commands logged when it was asked.
  void CancelTheQuestionAfter(QWidget* ok, std::size_t& mark) {
    closer.stop();
    QString asked;
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<ZEB_MessageDlg*>(w);
            b && b->isVisible() && b->windowHandle() && b->windowHandle()->isExposed() && asked.isEmpty()) {
          asked = b->Text();
          mark = Commands().size();
          XClick(&b->CancelButton());
        }
    });
    canceller.start(100);
    const bool clicked = XClick(ok);
    const bool wasAsked = Pump([&] { return !asked.isEmpty(); }, 10000);
    Settle(500);
    canceller.stop();
    closer.start(100);
    ASSERT_TRUE(clicked);
    ASSERT_TRUE(wasAsked) << "no question to send the project data";
  }

  // The layer panel shows no layer: no zoom window drawn, empty grey fields,
  // and typing at the size field changes nothing and sends no layer command
  // after mark.
  void ExpectNoLayerShown(std::size_t mark) {
    using L = ZEB_LayerInfoDlg;
    ZEB_LayerInfoDlg& layerPanel = main->LayerInfo();
    ShowPage(PAGE_LAYER);
    EXPECT_EQ(layerPanel.GetSelectedLayer(), L::kNoLayer);
    EXPECT_EQ(OrangePixels(layerPanel, layerPanel.DrawArea()), 0) << "the old layer's zoom window is still drawn";
    for (int id : {L::IDC_HPOS, L::IDC_VPOS, L::IDC_HACT, L::IDC_VACT, L::IDC_HSTART, L::IDC_HSIZE}) {
      EXPECT_TRUE(layerPanel.Edit(id).text().isEmpty()) << id << ": " << layerPanel.Edit(id).text().toStdString();
      EXPECT_FALSE(layerPanel.Edit(id).isEnabled()) << id;
    }
    Click(&layerPanel.Edit(L::IDC_HACT));
    ASSERT_TRUE(zeb::test::XType(QStringLiteral("777")));
    ASSERT_TRUE(zeb::test::XKey("Return"));
    Settle(1000);
    EXPECT_TRUE(layerPanel.Edit(L::IDC_HACT).text().isEmpty());
    const auto sent = Commands();
    for (std::size_t i = mark; i < sent.size(); ++i)
      EXPECT_TRUE(sent[i].code != 1 && sent[i].code != 2 && sent[i].code != 6 && sent[i].code != 7 &&
                  sent[i].code != 16 && sent[i].code != 17)
          << "a layer command after the project changed: code " << sent[i].code;
  }
};

// The simulated machine reports each main output board with the output number
// as its code, as a machine does. A pointer click on the MAIN4 socket opens
// the output page on output 4, and what is typed there goes to output 4 (P24
// 03); the AUX2 socket opens the AUX page on AUX output 2.
TEST_F(PageStateE2E, RearPanelSocketsOpenTheOutputTheyAreLabelledWith) {
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_DESTINATION);
  ZEB_MachineBackDlg* rear = PageOf<ZEB_DestinationDlg>(PAGE_DESTINATION).RearPanel();
  ASSERT_NE(rear, nullptr);
  const auto socket = [&](const QString& label) {
    for (int i = 0; i < ZEB_MachineBackDlg::kSlots; ++i)
      for (int j = 0; j < RearSlot::kPorts; ++j)
        if (rear->Slot(i).label[j] == label) return rear->Slot(i).portRect[j];
    return zeb::Rect{};
  };
  ASSERT_TRUE(Pump([&] { return !socket("MAIN4").IsEmpty(); }, 10000)) << "no MAIN4 socket";

  const zeb::Rect main4 = socket("MAIN4");
  Click(rear, QPoint(main4.left + main4.Width() / 2, main4.top + main4.Height() / 2));
  ASSERT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_OUTPUT; }, 10000));
  ZEB_OutputInfoDlg& panel = main->OutputInfo();
  ASSERT_TRUE(Pump([&] { return panel.GetSelectedOutput() == 3; }, 10000))
      << "output " << panel.GetSelectedOutput() + 1 << " selected";
  Idle();
  const std::size_t mark = Commands().size();
  Type(&panel.Edit(ZEB_OutputInfoDlg::IDC_WINDOW_HACT), "800");
  Logged sent;
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 8 || c.code == 9; }, &sent));
  EXPECT_EQ(sent.p[24], 3) << "the output the command names";

  ShowPage(PAGE_DESTINATION);
  const zeb::Rect aux2 = socket("AUX2");
  ASSERT_FALSE(aux2.IsEmpty());
  Click(rear, QPoint(aux2.left + aux2.Width() / 2, aux2.top + aux2.Height() / 2));
  ASSERT_TRUE(Pump([&] { return main->CurrentPage() == PAGE_AUX_SETTING; }, 10000));
  EXPECT_TRUE(Pump([&] { return panel.MainAux() == 1 && panel.GetSelectedOutput() == 1; }, 10000))
      << "AUX output " << panel.GetSelectedOutput() + 1 << " selected";
}

// After the input 1 crop was switched on and moved to 920, choosing an input
// without a signal, and a LINK input, shows that input's own crop (its whole
// picture, switched off), greyed: nothing of input 1.
TEST_F(PageStateE2E, InputSettingShowsTheChosenInputsOwnValues) {
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_INPUT_SETTING);
  auto& page = PageOf<ZEB_InputSetDlg>(PAGE_INPUT_SETTING);
  if (page.GuardShown()) Click(page.Control(ZEB_InputSetDlg::IDC_GUARD));
  ASSERT_TRUE(Pump([&] { return !page.GuardShown(); }, 10000));
  ClickTile(0);
  ASSERT_TRUE(Pump([&] { return page.EditedInput() == 0; }, 10000));
  using D = ZEB_InputSetDlg;
  Click(&page.Button(D::IDC_CROP_ONOFF));
  ASSERT_TRUE(Pump([&] { return page.Edit(D::IDC_CROP_HPOS).isEnabled(); }, 10000)) << "the crop did not come on";
  Type(&page.Edit(D::IDC_CROP_HACT), "700");
  Type(&page.Edit(D::IDC_CROP_HPOS), "920");
  ASSERT_EQ(page.Edit(D::IDC_CROP_HPOS).text(), "920");

  for (int input : {kNoSignal, kLink}) {
    SCOPED_TRACE(input);
    ClickTile(input);
    ASSERT_TRUE(Pump([&] { return page.EditedInput() == input; }, 10000));
    Settle(300);
    const InputRecord& own = GetSystemContext().GetCurrentState()->inputs[size_t(input)];
    ASSERT_FALSE(own.HasSignal());
    const std::vector<QString> shown = {page.Edit(D::IDC_CROP_HPOS).text(), page.Edit(D::IDC_CROP_VPOS).text(),
                                        page.Edit(D::IDC_CROP_HACT).text(), page.Edit(D::IDC_CROP_VACT).text()};
    EXPECT_EQ(shown, (std::vector<QString>{"0", "0", "1920", "1080"}));
    EXPECT_EQ(page.Button(D::IDC_CROP_ONOFF).IsChecked(), 0) << "the input's crop is off";
    for (int id : {D::IDC_CROP_HPOS, D::IDC_CROP_HACT}) EXPECT_FALSE(page.Edit(id).isEnabled()) << id;
    EXPECT_FALSE(page.Button(D::IDC_CROP_ONOFF).isEnabled()) << "no signal: the crop cannot be set";
    EXPECT_EQ(page.SliderEdit(D::IDC_BRIGHTNESS).text().toInt(), own.IPBOARDBRIGHTNESS);
  }
}

// The old project ("Old") holds a position template; input 1 was renamed and a
// layer opened on input 1. New Project "Show A", OK, then CANCEL to sending
// the data: the inputs panel names input 1 "Rename", the template page is
// empty, and the layer panel shows no layer: no zoom window drawn, empty grey
// fields that take no typing, and nothing sent.
TEST_F(PageStateE2E, NewProjectEmptiesThePagesOfTheOldOne) {
  // The old project with a template in its machine folder, current before the start.
  const QString oldPath = run->Path() + "/Project/Old/Old.Prj";
  ASSERT_TRUE(QDir().mkpath(run->Path() + "/Project/Old"));
  SetProjectFilePath(oldPath);
  Open();
  if (HasFatalFailure()) return;
  auto& templates = PageOf<ZEB_LayerTempDlg>(PAGE_LAYER_TEMPLATE);
  {
    LayerTempCell cell = templates.Tile(TEMPLATE_POSITION, 0);
    cell.SetName(QStringLiteral("Old Tpl"));
    cell.SetLayerRect({0, 0, 960, 540});
    zeb::layers::WriteTemplate(zeb::layers::TemplateFilePath(TEMPLATE_POSITION, GetSystemContext().GetCurrentMacText()),
                               TEMPLATE_POSITION, 0, cell);
    templates.LoadAllTemplates();
  }
  ASSERT_FALSE(templates.Tile(TEMPLATE_POSITION, 0).IsEmpty());

  RenameInputAndPlaceLayer();
  if (HasFatalFailure()) return;
  ZEB_InputSrcDlg& panel = Panel();

  // PROJECT → New Project "Show A" → OK → CANCEL.
  ShowPage(PAGE_PROJECT);
  auto& projects = PageOf<ZEB_ProjectDlg>(PAGE_PROJECT);
  ChooseProject(projects, IDC_PRJ_NEW, QStringLiteral("Show A"));
  std::size_t mark = 0;
  CancelTheQuestionAfter(projects.Button(IDC_PRJ_OK), mark);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(GetProjectFilePath().endsWith(QStringLiteral("Show A.Prj"))) << GetProjectFilePath().toStdString();

  EXPECT_EQ(panel.Tile(0)->GetRemark(), QStringLiteral("Rename"));
  EXPECT_TRUE(templates.Tile(TEMPLATE_POSITION, 0).IsEmpty());
  EXPECT_EQ(templates.Tile(TEMPLATE_POSITION, 0).GetName(), QStringLiteral("1"));

  ExpectNoLayerShown(mark);
}

// The project of the day is current: input 1 renamed "Camera", background 1 named
// "Logo A", a layer open on the Main canvas. Project "Show B" was written by the
// program from the machine's state before the layer opened, and its machine
// folder names input 1 "Stage" and background 1 "Logo B". Opening "Big" (a file
// beyond the size a project may have) is refused and changes nothing on
// screen. Opening "Show B" on the PROJECT page: the inputs panel and the
// background page show B's names, and the layer panel shows no layer of the
// old project: no zoom window, empty grey fields that take no typing, nothing sent.
TEST_F(PageStateE2E, OpenProjectShowsTheOpenedProjectOnEveryPage) {
  Open();
  if (HasFatalFailure()) return;
  const QString folder = run->Path() + "/Project/";
  const QString projectA = GetProjectFilePath();
  CSystemContext& c = GetSystemContext();
  const QString mac = c.GetCurrentMacText();
  const auto name = [&](const QString& project, const char* file, const char* section, const char* key, const QString& text) {
    ASSERT_TRUE(QDir().mkpath(folder + project + "/" + mac));
    IniWrite(folder + project + "/" + mac + "/" + file, QLatin1String(section), FormatIndexedKey(QLatin1String(key), 0), text);
  };
  ASSERT_EQ(SaveProjectInFolder(c, folder + "Show B/Show B.Prj"), ProjectSaveResult::Saved);
  name("Show B", "InputRenmae.ini", "IPBOARDREMARKENAME", "IPREMARKNAME", QStringLiteral("Stage"));
  name("Show B", "BackGroundRenmae.ini", "BKGREMARKENAME", "BKGRENAMEREMARKS", QStringLiteral("Logo B"));
  IniWrite(GetBackgroundNamesFilePath(mac), QStringLiteral("BKGREMARKENAME"), FormatIndexedKey(QStringLiteral("BKGRENAMEREMARKS"), 0),
           QStringLiteral("Logo A"));
  {
    ASSERT_TRUE(QDir().mkpath(folder + "Big"));
    QFile big(folder + "Big/Big.Prj");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(kProjectFileBound + 1));
  }
  ShowPage(PAGE_BACKGROUND);
  auto& backgrounds = PageOf<ZEB_BackgroundDlg>(PAGE_BACKGROUND);
  backgrounds.RefreshFromMachine();
  ASSERT_EQ(backgrounds.ColumnName(0), QStringLiteral("Logo A"));

  RenameInputAndPlaceLayer();
  if (HasFatalFailure()) return;
  ZEB_InputSrcDlg& panel = Panel();
  ZEB_LayerInfoDlg& layerPanel = main->LayerInfo();
  const int layer = layerPanel.GetSelectedLayer();
  const QString width = layerPanel.Edit(ZEB_LayerInfoDlg::IDC_HACT).text();

  // PROJECT → Open Project "Big" → OK: refused, the pages as they were.
  ShowPage(PAGE_PROJECT);
  auto& projects = PageOf<ZEB_ProjectDlg>(PAGE_PROJECT);
  ChooseProject(projects, IDC_PRJ_OPEN, QStringLiteral("Big"));
  const std::size_t before = messages.size();
  ASSERT_TRUE(XClick(projects.Button(IDC_PRJ_OK)));
  ASSERT_TRUE(Pump([&] { return messages.size() >= before + 2; }, 10000)) << "the refusal was not shown";
  Idle();
  EXPECT_EQ(GetProjectFilePath(), projectA);
  EXPECT_EQ(panel.Tile(0)->GetRemark(), QStringLiteral("Camera"));
  EXPECT_EQ(backgrounds.ColumnName(0), QStringLiteral("Logo A"));
  EXPECT_EQ(layerPanel.GetSelectedLayer(), layer);
  EXPECT_EQ(layerPanel.Edit(ZEB_LayerInfoDlg::IDC_HACT).text(), width);
  EXPECT_TRUE(layerPanel.Edit(ZEB_LayerInfoDlg::IDC_HACT).isEnabled());

  // PROJECT → Open Project "Show B" → OK → CANCEL.
  ShowPage(PAGE_PROJECT);
  ChooseProject(projects, IDC_PRJ_OPEN, QStringLiteral("Show B"));
  std::size_t mark = 0;
  CancelTheQuestionAfter(projects.Button(IDC_PRJ_OK), mark);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(GetProjectFilePath().endsWith(QStringLiteral("Show B.Prj"))) << GetProjectFilePath().toStdString();

  EXPECT_EQ(panel.Tile(0)->GetRemark(), QStringLiteral("Stage"));
  EXPECT_EQ(backgrounds.ColumnName(0), QStringLiteral("Logo B"));
  ExpectNoLayerShown(mark);
}

}  // namespace
