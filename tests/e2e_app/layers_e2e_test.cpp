// The layer panel, the colour keyer page and the layer templates end to end:
// the main window in this process on the real X server, the real link and a
// zeb-sim process; clicks and typing go through the X pointer and keyboard.
// Expected bytes come from the layer and key command layouts written out
// below, not from the program's command builder. Screenshots of the panel
// and the two pages go to build/gallery/.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/project_paths.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "layers/color_keyer_dlg.h"
#include "layers/layer_info_dlg.h"
#include "layers/layer_temp_dlg.h"
#include "link/link_config.h"
#include "mainwindow/zeb_t1dlg.h"
#include "platform/profile.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"
#include "ui/dialog_seams.h"
#include "ui/message_dlg.h"

namespace {

using zeb::test::Settle;
using zeb::test::Pump;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.6";
const QString kMac = QStringLiteral("020000000006");

using Logged = zeb::test::LoggedCommand;

class LayersE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:06", 4, 2}}; }
  void PrepareSim() override {
    ASSERT_TRUE(sim->Control("choice " + kIp + " 0 0"));
    ASSERT_TRUE(sim->Control("output " + kIp + " main 1 1 1 1920 0 1920 1080"));
  }
  void Press(int key) { ASSERT_TRUE(zeb::test::TapKey(*sim, key)); }
  template <class T>
  T& Page(zeb::layout::Win win) {
    return *dynamic_cast<T*>(main->LayoutWindow(win));
  }
  static void Gallery(QWidget* w, const char* name) {
    const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
    QDir().mkpath(dir);
    EXPECT_TRUE(w->grab().save(dir + "/" + name));
  }
};

// Layer 0 opened by its key, zoom switched on and "Center" checked with the
// pointer, HStart typed as 1000: HSize shows 64 and HStart 928, and code 7
// (Main bank 1) carries P2..P3 A0 03, P6..P7 40 00, P26 11, P30 00. Key 159
// with the zoom window as the target sends P26 01.
TEST_F(LayersE2E, ZoomWindowTypedAndSwitchedByKey) {
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_LAYER);
  std::size_t mark = Commands().size();
  Press(53);
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 7 && c.p[30] == 0; }));
  ZEB_LayerInfoDlg& panel = main->LayerInfo();
  ASSERT_TRUE(Pump([&] { return panel.GetSelectedLayer() == 0 && panel.ZoomButton().isEnabled(); }, 10000));

  mark = Commands().size();
  Click(&panel.ZoomButton());
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 7 && c.p[26] == 0x11; }));
  Click(&panel.CenterButton());
  ASSERT_EQ(panel.CenterButton().IsChecked(), 1);
  mark = Commands().size();
  Click(&panel.Edit(ZEB_LayerInfoDlg::IDC_HSTART));
  ASSERT_TRUE(zeb::test::XKey("ctrl+a"));
  ASSERT_TRUE(zeb::test::XType("1000"));
  ASSERT_TRUE(zeb::test::XKey("Return"));
  Logged sent;
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 7 && c.p[2] == 0xA0; }, &sent));
  EXPECT_EQ((std::vector<int>{sent.p[2], sent.p[3], sent.p[6], sent.p[7], sent.p[26], sent.p[30]}),
            (std::vector<int>{0xA0, 0x03, 0x40, 0x00, 0x11, 0x00}));
  EXPECT_EQ(sent.p[8] | sent.p[9] << 8, 1080);  // the window stays inside its 1920 x 1080 source
  EXPECT_EQ(panel.Edit(ZEB_LayerInfoDlg::IDC_HSIZE).text(), "64");
  EXPECT_EQ(panel.Edit(ZEB_LayerInfoDlg::IDC_HSTART).text(), "928");
  Settle(300);
  Gallery(&panel, "layer_panel.png");

  mark = Commands().size();
  Press(145);  // the zoom window becomes the number target
  Press(159);
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 7 && c.p[30] == 0 && c.p[26] == 0x01; }, &sent));
  EXPECT_EQ(sent.p[2] | sent.p[3] << 8, 928);
}

// Layers 3 and 5 open on two outputs: box "6" green, box "4" grey; layer 5's
// keyer 2 on with the bounds 11 22 33 44 66 77. A click on box 6, keyer 1 on
// and (10, 200, 250) picked through the colour seam: code 33 with P0..P6
// 01 00 2A A8 E8 DA FF, keyer 2's bounds in P7..P12 and its switch in P13,
// P30 05 and 0x55 elsewhere.
TEST_F(LayersE2E, ColourKeyerKeysThePickedColour) {
  Open();
  if (HasFatalFailure()) return;
  MachineState& s = *GetSystemContext().GetCurrentState();
  DisplayBlock& b = s.mainBlocks[GetSystemContext().GetMainPreviewBlock()];
  const int rects[2][5] = {{3, 1000, 0, 1500, 500}, {5, 0, 0, 1200, 500}};
  for (const auto& r : rects) {
    LayerRecord& l = b.layers[r[0]];
    l.VSONOFF = 1, l.VSHS = r[1], l.VSVS = r[2], l.VSHACT = r[3], l.VSVACT = r[4];
  }
  LayerRecord& keyed = b.layers[5];
  keyed.VSCOLORKEY1ONOFF = 1;
  keyed.VSR1MIN = 0x11, keyed.VSR1MAX = 0x22, keyed.VSG1MIN = 0x33, keyed.VSG1MAX = 0x44;
  keyed.VSB1MIN = 0x66, keyed.VSB1MAX = 0x77;
  ShowPage(PAGE_COLOR_KEYER);
  auto& page = Page<ZEB_ColorKeyerDlg>(zeb::layout::Win::ColorKeyer);
  ASSERT_TRUE(page.IsKeyable(5));
  ASSERT_FALSE(page.IsKeyable(3));
  const zeb::Rect box = page.BoxRect(5);
  Click(&page, QPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2));
  ASSERT_EQ(page.SelectedLayer(), 5);
  Click(&page.Keyer1Button());
  ASSERT_EQ(page.Keyer1Button().IsChecked(), 1);
  zeb::DialogSeams answer;
  answer.chooseColor = [](QWidget*, zeb::ColorRef) -> std::optional<zeb::ColorRef> { return zeb::Rgb(10, 200, 250); };
  zeb::ScopedDialogSeams seam(std::move(answer));
  const std::size_t mark = Commands().size();
  Click(&page.ColorButton(0));
  Logged sent;
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& c) { return c.code == 33 && c.p[2] == 0x2A; }, &sent));
  std::vector<int> want(32, 0x55);
  const int head[14] = {0x01, 0x00, 0x2A, 0xA8, 0xE8, 0xDA, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x66, 0x77, 0x01};
  std::copy(head, head + 14, want.begin());
  want[30] = 0x05;
  EXPECT_EQ(sent.p, want);
  std::vector<QString> shown;
  for (int i = 0; i < 6; ++i) shown.push_back(page.RangeEdit(i).text());
  EXPECT_EQ(shown, (std::vector<QString>{"0", "42", "168", "232", "218", "255"}));
  Settle(300);
  Gallery(&page, "color_keyer_page.png");
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The section a size/position template of a MAIN layer is written as, from
// the keys' order: bank, output count, name, each enabled output, the layer.
QByteArray PositionSection(int index, const QString& name, const std::vector<zeb::Rect>& outputs, const zeb::Rect& l) {
  QByteArray s = "[LAYERTEMPID" + QByteArray::number(index) + "]\r\nLAYERTEMPMAINAUXOPT=1\r\nLAYERTEMPOPNUM=" +
                 QByteArray::number(int(outputs.size())) + "\r\nLAYERTEMPREMARKS=" + name.toUtf8() + "\r\n";
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    const QByteArray n = QByteArray::number(int(i));
    const zeb::Rect& o = outputs[i];
    s += "LAYERTEMPOPHPOS" + n + "=" + QByteArray::number(o.left) + "\r\nLAYERTEMPOPVPOS" + n + "=" +
         QByteArray::number(o.top) + "\r\nLAYERTEMPOPHACT" + n + "=" + QByteArray::number(o.Width()) +
         "\r\nLAYERTEMPOPVACT" + n + "=" + QByteArray::number(o.Height()) + "\r\n";
  }
  s += "LAYERTEMPHPOS=" + QByteArray::number(l.left) + "\r\nLAYERTEMPVPOS=" + QByteArray::number(l.top) +
       "\r\nLAYERTEMPHACT=" + QByteArray::number(l.Width()) + "\r\nLAYERTEMPVACT=" + QByteArray::number(l.Height()) +
       "\r\n";
  return s;
}

zeb::Rect LayerRect(const LayerRecord& l) { return {l.VSHS, l.VSVS, l.VSHS + l.VSHACT, l.VSVS + l.VSVACT}; }

// "Save All" with two open layers writes both into the machine's
// LayerTemplate.ini in the keys' order; the first is renamed "Wide"; after a
// restart the tiles are the same; tile 2 applied with only "Size" checked
// gives layer 0 the width and height of layer 1 at its own x, y; "Clear All"
// deletes the file.
TEST_F(LayersE2E, TemplatesAreSavedRenamedKeptAppliedAndCleared) {
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_LAYER);
  CSystemContext& c = GetSystemContext();
  const int bank = c.GetMainPreviewBlock();
  std::size_t mark = Commands().size();
  Press(53);
  ASSERT_TRUE(WaitCommand(mark, [](const Logged& x) { return x.code == 7 && x.p[30] == 0; }));
  Press(54);
  const DisplayBlock& b = c.GetCurrentState()->mainBlocks[bank];
  std::vector<int> open;  // the open layers' positions, lowest first: the order "Save All" takes
  ASSERT_TRUE(Pump(
      [&] {
        open.clear();
        for (int p = 0; p < 16; ++p)
          if (b.layers[p].VSONOFF) open.push_back(p);
        return open.size() == 2;
      },
      20000));
  Settle(500);
  const zeb::Rect l0 = LayerRect(b.layers[open[0]]), l1 = LayerRect(b.layers[open[1]]);
  const int secondKey = 53 + b.layers[open[1]].VSKEY;  // the layer keys go by layer number
  ASSERT_NE(l0, l1);
  std::vector<zeb::Rect> outputs;
  for (const OutputRecord& o : b.outputs)
    if (o.OUTPUTONOFF) outputs.push_back({o.OUTPUTHS, o.OUTPUTVS, o.OUTPUTHS + o.OUTPUTHACT, o.OUTPUTVS + o.OUTPUTVACT});
  ASSERT_EQ(outputs.size(), 2u);

  ShowPage(PAGE_LAYER_TEMPLATE);
  auto* page = &Page<ZEB_LayerTempDlg>(zeb::layout::Win::LayerTemplate);
  Click(&page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_SAVE_ALL));
  // The project the program made for itself at start.
  const QString file = QFileInfo(GetProjectFilePath()).path() + "/" + kMac + "/LayerTemplate.ini";
  ASSERT_TRUE(Pump([&] { return ReadAll(file).contains("[LAYERTEMPID1]"); }, 10000));
  EXPECT_EQ(ReadAll(file), PositionSection(0, "1", outputs, l0) + PositionSection(1, "2", outputs, l1));

  Click(&page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_RENAME));
  ASSERT_TRUE(page->RenameEdit() && page->RenameEdit()->isVisible());
  ASSERT_TRUE(zeb::test::XKey("ctrl+a"));
  ASSERT_TRUE(zeb::test::XType("Wide"));
  ASSERT_TRUE(zeb::test::XKey("Return"));
  ASSERT_TRUE(Pump([&] { return ReadAll(file).contains("LAYERTEMPREMARKS=Wide"); }, 10000));
  Settle(300);
  Gallery(page, "layer_template_page.png");

  // A restart: the tiles come back from the file at the end of the inquiry.
  Close();
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_LAYER_TEMPLATE);
  page = &Page<ZEB_LayerTempDlg>(zeb::layout::Win::LayerTemplate);
  EXPECT_EQ(page->Tile(TEMPLATE_POSITION, 0).GetName(), "Wide");
  EXPECT_EQ(page->Tile(TEMPLATE_POSITION, 0).GetLayerRect(), l0);
  EXPECT_EQ(page->Tile(TEMPLATE_POSITION, 1).GetLayerRect(), l1);
  EXPECT_EQ(page->Tile(TEMPLATE_POSITION, 1).GetOutputCount(), 2);

  // The first layer selected with its key on the LAYER page, then tile 2
  // applied as size only. The page shows with a layer selected already: the
  // second layer's key goes first, so each key's own selection is seen.
  ShowPage(PAGE_LAYER);
  Press(secondKey);
  ASSERT_TRUE(Pump([&] { return main->LayerInfo().GetSelectedLayer() == open[1]; }, 10000));
  Press(53);
  ASSERT_TRUE(Pump([&] { return main->LayerInfo().GetSelectedLayer() == open[0]; }, 10000));
  ShowPage(PAGE_LAYER_TEMPLATE);
  const zeb::Rect tile2 = page->TileOnPage(1);
  Click(page, QPoint(tile2.left + 30, tile2.top + 30));
  ASSERT_EQ(page->SelectedIndex(), 1);
  Click(&page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_APPLY_POSITION));
  ASSERT_EQ(page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_APPLY_POSITION).IsChecked(), 0);
  mark = Commands().size();
  Click(&page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_LOAD));
  Logged sent;
  const int first = open[0];
  ASSERT_TRUE(WaitCommand(mark, [&](const Logged& x) { return x.code == 7 && x.p[30] == first; }, &sent));
  auto s24 = [&](int at) {
    const int v = sent.p[at] | sent.p[at + 1] << 8 | sent.p[at + 2] << 16;
    return v & 0x800000 ? v - 0x1000000 : v;
  };
  EXPECT_EQ((std::vector<int>{s24(14), s24(17), s24(20), s24(23)}),
            (std::vector<int>{l0.left, l0.top, l1.Width(), l1.Height()}));
  ASSERT_TRUE(Pump([&] { return !main->BusyWindow().isVisible(); }, 5000));

  Click(&page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_CLEAR_ALL));
  ASSERT_TRUE(Pump([&] { return !QFile::exists(file); }, 10000)) << "the confirmation was not answered";
  EXPECT_EQ(messages.back(), "Clear All Data?");
  EXPECT_TRUE(page->Tile(TEMPLATE_POSITION, 0).IsEmpty());
}

// Opening another project brings that project's templates for the machine.
TEST_F(LayersE2E, AnotherProjectShowsItsOwnTemplates) {
  Open();
  if (HasFatalFailure()) return;
  const QString other = run->Path() + "/Project/Other/Other.Prj";
  QString path = other;
  zeb::SendMessage(main.get(), UM_PROJECT_OP, PRJOP_SAVE_AS, reinterpret_cast<zeb::LPARAM>(&path));
  ASSERT_TRUE(QFile::exists(other));
  const QString file = run->Path() + "/Project/Other/" + kMac + "/LayerTemplate.ini";
  QDir().mkpath(QFileInfo(file).path());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[LAYERTEMPID0]\r\nLAYERTEMPMAINAUXOPT=1\r\nLAYERTEMPOPNUM=1\r\nLAYERTEMPREMARKS=Other\r\n"
          "LAYERTEMPOPHPOS0=0\r\nLAYERTEMPOPVPOS0=0\r\nLAYERTEMPOPHACT0=1920\r\nLAYERTEMPOPVACT0=1080\r\n"
          "LAYERTEMPHPOS=10\r\nLAYERTEMPVPOS=20\r\nLAYERTEMPHACT=300\r\nLAYERTEMPVACT=200\r\n");
  f.close();
  ShowPage(PAGE_LAYER_TEMPLATE);
  auto& page = Page<ZEB_LayerTempDlg>(zeb::layout::Win::LayerTemplate);
  EXPECT_TRUE(page.Tile(TEMPLATE_POSITION, 0).IsEmpty());
  zeb::SendMessage(main.get(), UM_PROJECT_OP, PRJOP_OPEN, reinterpret_cast<zeb::LPARAM>(&path));
  EXPECT_EQ(GetProjectFilePath(), other);
  EXPECT_EQ(page.Tile(TEMPLATE_POSITION, 0).GetName(), "Other");
  EXPECT_EQ(page.Tile(TEMPLATE_POSITION, 0).GetLayerRect(), (zeb::Rect{10, 20, 310, 220}));
}

}  // namespace
