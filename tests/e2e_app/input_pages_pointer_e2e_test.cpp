// The inputs panel and the Input Setting page driven with the real pointer on
// the X server, the live previews streaming, against a zeb-sim process whose
// machine (model 8, 12 inputs with a 1080p signal) has a 4K board input at
// 3840 x 2160 on position 4. What reaches the machine is read as bytes in the
// simulator's log; what the user must see is read from the screen's pixels.
#include <gtest/gtest.h>

#include <QColor>
#include <QFontMetrics>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "canvas/cell.h"
#include "inputs/input_set_dlg.h"
#include "inputs/input_src_dlg.h"
#include "layerpages/main_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "presets/preset_detail_dlg.h"
#include "presets/presets_dlg.h"
#include "sim/stream/test_picture.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/support/x_pointer.h"
#include "ui/dialog_seams.h"
#include "ui/gdi_paint.h"

namespace {

using zeb::test::LoggedCommand;
using zeb::test::Pump;
using zeb::test::SimMachine;

const std::string kIp = "127.0.0.2";
constexpr int k4K = 4;  // position of the 4K board input
// Commands.
constexpr int kInputImage = 25, kInputPrecrop = 27;
// The place of input position n (0..11) on a model-8 chassis: the input boards
// start at slot 7, four ports each; the control line puts the 4K input on slot 4.
int SlotOf(int n) { return n == k4K ? 4 : 7 + n / 4; }
int PortOf(int n) { return n == k4K ? 0 : n % 4; }

int U16(const std::vector<int>& p, int at) { return p[size_t(at)] | p[size_t(at) + 1] << 8; }

QImage ScreenAt(const QRect& r) {
  return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
}

// The share of pixels of an image near a colour (each channel within tol).
double ShareNear(const QImage& image, QColor want, int tol = 40) {
  if (image.isNull() || image.width() * image.height() == 0) return 0;
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      n += std::abs(c.red() - want.red()) <= tol && std::abs(c.green() - want.green()) <= tol &&
           std::abs(c.blue() - want.blue()) <= tol;
    }
  return double(n) / (image.width() * image.height());
}

// Limited-range BT.601, as a live view shows the simulator's field colours.
QColor FieldRgb(int input) {
  const zeb::sim::YuvColour c = zeb::sim::TestFieldColour(input);
  const double y = 1.164 * (c.y - 16), u = c.cb - 128.0, v = c.cr - 128.0;
  auto clamp = [](double x) { return int(std::lround(std::min(255.0, std::max(0.0, x)))); };
  return QColor(clamp(y + 1.596 * v), clamp(y - 0.392 * u - 0.813 * v), clamp(y + 2.017 * u));
}

// The orange of the dotted window boxes and of the selection frame's middle.
const QColor kBoxOrange(0xEF, 0x9C, 0x00);

class InputPagesByPointer : public zeb::test::ProgramWithLivePreviews {
 protected:
  std::vector<SimMachine> Machines() const override { return {SimMachine{kIp, 8, "02:00:00:00:00:02", 12, 4}}; }
  void PrepareSim() override {
    ASSERT_TRUE(sim->Control("input " + kIp + " " + std::to_string(k4K) + " 12 3840 2160 0"));
  }

  ZEB_InputSrcDlg& Panel() { return *static_cast<ZEB_InputSrcDlg*>(main->LayoutWindow(zeb::layout::Win::InputsPanel)); }
  ZEB_InputSetDlg& Page() { return *static_cast<ZEB_InputSetDlg*>(main->LayoutWindow(zeb::layout::Win::InputSetting)); }

  void ToPage(int page) {
    Idle();
    pointer.Click(main->PageButton(page));
    ASSERT_TRUE(Pump([&] { return main->CurrentPage() == page; }, 10000)) << page;
    Pump([] { return false; }, 300);
  }
  void Idle() {
    Pump([&] { return !main->BusyWindow().isVisible() && main->isEnabled(); }, 20000);
    Pump([] { return false; }, 200);
  }
  // The Input Setting page, opened from its guard with a click.
  void OpenInputSetting() {
    ToPage(PAGE_INPUT_SETTING);
    ASSERT_TRUE(Pump([&] { return Panel().isVisible() && Panel().PanelMode() == 0; }, 10000));
    if (Page().GuardShown()) pointer.Click(*Page().Control(ZEB_InputSetDlg::IDC_GUARD));
    ASSERT_TRUE(Pump([&] { return !Page().GuardShown(); }, 10000));
  }
  // A point of a panel tile (content coordinates) on the screen.
  QPoint OnScreen(const zeb::Rect& content, QPoint offset) {
    return Panel().mapToGlobal(QPoint(content.left, content.top - Panel().ScrollY()) + offset);
  }
  QPoint TileCentre(const InputSrcCell& tile) {
    const zeb::Rect& r = tile.GetCellRect();
    return OnScreen(r, QPoint(r.Width() / 2, r.Height() / 2));
  }
  std::vector<LoggedCommand> Sent(int code, std::size_t from = 0) const {
    std::vector<LoggedCommand> out;
    const auto all = zeb::test::MachineCommands(*sim, kIp);
    for (std::size_t i = from; i < all.size(); ++i)
      if (all[i].code == code) out.push_back(all[i]);
    return out;
  }
  std::size_t Mark() const { return zeb::test::MachineCommands(*sim, kIp).size(); }
  QString Shown(int id) { return Page().Edit(id).text(); }

  // A panel tile brought into the visible band with the panel's scroll buttons.
  void ScrollIntoView(const InputSrcCell& tile) {
    const auto inBand = [&] {
      const zeb::Rect& r = tile.GetCellRect();
      return r.top - Panel().ScrollY() >= 36 && r.bottom - Panel().ScrollY() <= Panel().VisibleBottom();
    };
    for (int i = 0; i < 12 && !inBand(); ++i) {
      const bool down = tile.GetCellRect().top - Panel().ScrollY() >= 36;
      pointer.Click(Panel().ScrollButton(down ? 1 : 0));
      Pump([] { return false; }, 100);
    }
    ASSERT_TRUE(inBand()) << "the tile stays out of the panel's band";
  }
  const InputSrcCell& Quarter(int q) {
    for (int g = 0; g < ZEB_InputSrcDlg::kGroups; ++g)
      if (const InputQuadGroup* group = Panel().QuadGroup(g); group && group->position == k4K)
        return *group->quarters[size_t(q)];
    ADD_FAILURE() << "no quarter tiles for the 4K input";
    return *Panel().Tile(0);
  }
  // The Input Setting page edits window w of the 4K input, chosen by its quarter tile.
  void EditWindow(int w) {
    ScrollIntoView(Quarter(w));
    pointer.Click(TileCentre(Quarter(w)));
    ASSERT_TRUE(Pump([&] { return Page().EditedInput() == k4K && Page().EditedWindow() == w; }, 10000))
        << "the page edits input " << Page().EditedInput() << " window " << Page().EditedWindow();
    Pump([] { return false; }, 200);
  }
  // Window w's box on the screen.
  QRect BoxOnScreen(int w) {
    const zeb::Rect& b = Page().WindowBoxOnPage(w);
    return QRect(Page().mapToGlobal(QPoint(b.left, b.top)), QSize(b.Width(), b.Height()));
  }
  // A drag with the pointer from one screen point to another, in steps, then the release.
  void Drag(QPoint from, QPoint to) {
    pointer.Press(from);
    for (int k = 1; k <= 8; ++k) pointer.MoveTo(from + (to - from) * k / 8);
    Pump([] { return false; }, 100);
    pointer.Release();
    Pump([] { return false; }, 200);
  }
  // Source pixels of the 3840-wide picture per screen pixel of the drawing.
  double ScaleX() { return 3840.0 / Page().DrawArea().Width(); }
  double ScaleY() { return 2160.0 / Page().DrawArea().Height(); }
  // The four code-27 commands sent from `mark` on, by window; fails unless there are four.
  std::vector<std::vector<int>> Windows(std::size_t mark) {
    EXPECT_TRUE(Pump([&] { return Sent(kInputPrecrop, mark).size() >= 4; }, 10000)) << "no four windows sent";
    Pump([] { return false; }, 300);
    std::vector<std::vector<int>> out;
    for (const LoggedCommand& c : Sent(kInputPrecrop, mark)) out.push_back(c.p);
    return out;
  }
  // The layer commands of the Main banks (codes 1, 2, 6, 7) from `mark` on.
  std::vector<LoggedCommand> LayerCommands(std::size_t mark) const {
    std::vector<LoggedCommand> out;
    for (int code : {1, 2, 6, 7})
      for (LoggedCommand& c : Sent(code, mark)) out.push_back(std::move(c));
    return out;
  }
  bool LayerNamed(std::size_t mark, int input) const {
    for (const LoggedCommand& c : LayerCommands(mark))
      if (c.p[0] == SlotOf(input) && c.p[1] == PortOf(input) && (c.p[26] & 0x0F) == 1) return true;
    return false;
  }
  // The share of a tile's left frame band (on screen) in the selection frame's orange.
  double SelectionShare(const InputSrcCell& tile) {
    const zeb::Rect& r = tile.GetCellRect();
    const QImage band = ScreenAt(QRect(OnScreen(r, QPoint(1, r.Height() / 4)), QSize(5, r.Height() / 2)));
    int n = 0;
    for (int y = 0; y < band.height(); ++y)
      for (int x = 0; x < band.width(); ++x) {
        const QColor c = band.pixelColor(x, y);
        n += c.red() > 170 && c.blue() < 120 && c.green() > 60;
      }
    return band.isNull() ? 0 : double(n) / (band.width() * band.height());
  }
  // Orange box pixels in a thin band along a vertical line of the screen.
  double OrangeAlongColumn(int x, int top, int bottom) {
    return ShareNear(ScreenAt(QRect(x - 3, top, 7, std::max(1, bottom - top))), kBoxOrange, 60);
  }
};

// The B lamps of the control keyboard's keys as the lamp masks the program sent
// (codes 186 off, 185 on, 187 the second state) leave them, replayed in order.
std::map<int, int> LampsB(const std::vector<std::string>& lines) {
  std::map<int, int> lamp;
  for (const std::string& line : lines) {
    const auto at = line.find(" PANEL ");
    if (at == std::string::npos) continue;
    std::istringstream in(line.substr(at + 7));
    int code = 0;
    std::string hex;
    in >> code >> hex;
    const int value = code == 186 ? 0 : code == 185 ? 1 : code == 187 ? 2 : -1;
    if (value < 0 || hex.size() != 64) continue;
    for (int b = 0; b < 32; ++b) {
      const int byte = std::stoi(hex.substr(size_t(b) * 2, 2), nullptr, 16);
      for (int bit = 0; bit < 8; ++bit)
        if (byte & 1 << bit) lamp[b * 8 + bit] = value;
    }
  }
  return lamp;
}

// Window payload: slot, window 1..4, HPos, VPos, HAct, VAct, reference 3840 x 2160, then 55.
std::vector<int> WindowPayload(int window, int x, int y, int w, int h) {
  std::vector<int> p = {SlotOf(k4K), window, x & 0xFF, x >> 8, y & 0xFF, y >> 8, w & 0xFF, w >> 8, h & 0xFF, h >> 8,
                        0x00, 0x0F, 0x70, 0x08};
  p.resize(32, 0x55);
  return p;
}

// Input 1 as the machine reports it: the page shows the whole 1920 x 1080
// picture as the crop, the 1080p timing as its EDID and the picture values at
// their middle; switched on with the pointer, the crop the machine is sent is
// the one the page shows.
TEST_F(InputPagesByPointer, CropOnSendsTheCropThePageShows) {
  OpenInputSetting();
  pointer.Click(TileCentre(*Panel().Tile(0)));
  ASSERT_TRUE(Pump([&] { return Page().EditedInput() == 0 && Page().EditedWindow() == -1; }, 10000));
  using D = ZEB_InputSetDlg;
  EXPECT_EQ(Shown(D::IDC_CROP_HPOS), "0");
  EXPECT_EQ(Shown(D::IDC_CROP_VPOS), "0");
  EXPECT_EQ(Shown(D::IDC_CROP_HACT), "1920");
  EXPECT_EQ(Shown(D::IDC_CROP_VACT), "1080");
  EXPECT_EQ(Shown(D::IDC_EDID_HACT), "1920");
  EXPECT_EQ(Shown(D::IDC_EDID_VACT), "1080");
  EXPECT_EQ(Shown(D::IDC_EDID_FPS), "60.00");
  EXPECT_EQ(Page().SliderEdit(D::IDC_BRIGHTNESS).text(), "128");
  EXPECT_EQ(Page().SliderEdit(D::IDC_CONTRAST).text(), "128");
  EXPECT_FALSE(Page().Edit(D::IDC_CROP_HACT).isEnabled()) << "the crop is off";

  const std::size_t mark = Mark();
  pointer.Click(Page().Button(D::IDC_CROP_ONOFF));
  ASSERT_TRUE(Pump([&] { return !Sent(kInputImage, mark).empty(); }, 10000)) << "crop on sent nothing";
  const std::vector<int> p = Sent(kInputImage, mark).front().p;
  // slot, port, mode 0, HPos, VPos, HAct, VAct, reference W, H, brightness, contrast, 55 55 55, crop on.
  std::vector<int> want = {7, 0, 0, 0, 0, 0, 0, 0x80, 0x07, 0x38, 0x04, 0x80, 0x07, 0x38, 0x04, 128, 0, 128, 0,
                           0x55, 0x55, 0x55, 1};
  want.resize(32, 0x55);
  EXPECT_EQ(p, want);
  EXPECT_TRUE(Page().Edit(D::IDC_CROP_HACT).isEnabled());
  // What the edits show after the command is what went out.
  EXPECT_EQ(Shown(D::IDC_CROP_HACT).toInt(), U16(p, 7));
  EXPECT_EQ(Shown(D::IDC_CROP_VACT).toInt(), U16(p, 9));
}

// A press on one tile and its release on the next, less than the drag distance
// away: a click on the next one. On the LAYER page, with a layer opened by
// dragging input 1 onto the canvas, the layer takes input 4 after a press on
// input 3; on the Input Setting page the page edits input 3 after a press on
// input 2. Each time the released-on tile is the selected one (its frame drawn,
// the pressed one's not) and the source-key lamps light its key as the selected
// source (input n's key is 75 + n - 1).
TEST_F(InputPagesByPointer, PressOnOneTileReleaseOnTheNextSelectsAndSendsTheNext) {
  ToPage(PAGE_LAYER);
  ZEB_InputSrcDlg& panel = Panel();
  ASSERT_TRUE(Pump([&] { return panel.isVisible() && panel.PanelMode() == 1; }, 10000));
  std::size_t mark = Mark();
  QWidget& layers = main->MainLayer();
  Drag(TileCentre(*panel.Tile(0)), layers.mapToGlobal(QPoint(layers.width() / 3, layers.height() / 3)));
  ASSERT_TRUE(Pump([&] { return LayerNamed(mark, 0); }, 10000)) << "the drop opened no layer on input 1";
  Idle();

  // Press on `from`, release on `to`; true once `to` is selected and its key lit so.
  const auto clickAcross = [&](int from, int to) {
    const InputSrcCell& a = *panel.Tile(from);
    const InputSrcCell& b = *panel.Tile(to);
    ScrollIntoView(a);
    ScrollIntoView(b);
    const zeb::Rect ra = a.GetCellRect(), rb = b.GetCellRect();
    // The facing edges of the two tiles, 6 pixels in.
    const bool below = rb.top >= ra.bottom;
    const QPoint press = below ? OnScreen(ra, QPoint(ra.Width() / 2, ra.Height() - 6)) : OnScreen(ra, QPoint(ra.Width() - 6, 6));
    const QPoint release = below ? OnScreen(rb, QPoint(rb.Width() / 2, 6)) : OnScreen(rb, QPoint(6, 6));
    EXPECT_LT(std::abs(release.x() - press.x()), ZEB_InputSrcDlg::kDragThreshold);
    EXPECT_LT(std::abs(release.y() - press.y()), ZEB_InputSrcDlg::kDragThreshold);
    EXPECT_LT(SelectionShare(b), 0.15) << "input " << to + 1 << " is not selected yet";
    const std::size_t lines = sim->LogLines().size();
    pointer.Press(press);
    pointer.MoveTo(release);
    pointer.Release();
    const auto lamps = [&] {
      const auto all = sim->LogLines();
      return LampsB(std::vector<std::string>(all.begin() + long(lines), all.end()));
    };
    const int keyTo = 75 + to, keyFrom = 75 + from;
    EXPECT_TRUE(Pump([&] { return lamps().count(keyTo) && lamps().at(keyTo) == 2; }, 10000))
        << "input " << to + 1 << "'s key is not lit as the selected source";
    Pump([] { return false; }, 300);
    EXPECT_EQ(lamps().count(keyFrom) ? lamps().at(keyFrom) : -1, 1) << "input " << from + 1 << "'s key: signal, not selected";
    EXPECT_EQ(panel.SelectedCell(), to);
    EXPECT_GT(SelectionShare(b), 0.3) << "input " << to + 1 << "'s tile shows no selection frame";
    EXPECT_LT(SelectionShare(a), 0.15) << "input " << from + 1 << "'s tile shows a selection frame";
  };

  mark = Mark();
  clickAcross(2, 3);
  EXPECT_TRUE(Pump([&] { return LayerNamed(mark, 3); }, 10000)) << "the layer did not take input 4";
  EXPECT_FALSE(LayerNamed(mark, 2)) << "input 3 went to the layer";

  OpenInputSetting();
  ASSERT_TRUE(Pump([&] { return panel.PanelMode() == 0; }, 10000));
  clickAcross(1, 2);
  EXPECT_EQ(Page().EditedInput(), 2) << "the page edits another input than the one clicked";
}

// The width of the light text drawn in a box of the screen: from its first to
// its last column holding a light pixel (0 when none).
int LightTextWidth(const QImage& box) {
  int first = -1, last = -1;
  for (int x = 0; x < box.width(); ++x)
    for (int y = 0; y < box.height(); ++y)
      if (qGray(box.pixel(x, y)) > 150) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return first < 0 ? 0 : last - first + 1;
}

// The four LINK tiles at the end of the panel, scrolled to with its button:
// each number box shows its whole "LINK  n", the fourth as wide as the first.
TEST_F(InputPagesByPointer, EveryLinkTileShowsItsWholeNumber) {
  OpenInputSetting();
  ScrollIntoView(*Panel().Tile(39));
  Pump([] { return false; }, 300);
  const QFontMetrics fm(zeb::gdi::MakeFont(QStringLiteral("Arial"), 25, 700));
  std::vector<int> widths;
  for (int i = 36; i < 40; ++i) {
    const InputSrcCell& tile = *Panel().Tile(i);
    ASSERT_EQ(tile.GetNumberText(), QStringLiteral("LINK  %1").arg(i - 35));
    zeb::Rect box = tile.NumberBox();
    box.Inflate(-3, -3);  // inside the box's frame
    const int drawn = LightTextWidth(ScreenAt(QRect(OnScreen(box, QPoint(0, 0)), QSize(box.Width(), box.Height()))));
    widths.push_back(drawn);
    EXPECT_GE(drawn, fm.horizontalAdvance(tile.GetNumberText()) - 6) << "LINK " << i - 35 << " is cut short";
  }
  EXPECT_NEAR(widths[3], widths[0], 2) << "LINK 4 drawn " << widths[3] << " wide, LINK 1 " << widths[0];
  zeb::test::SaveScreen(QStringLiteral("inputs_panel_link_tiles.png"));
}

// A machine without a video board: the layer boxes show the inputs' pictures.
class InputPicturesByPointer : public InputPagesByPointer {
 protected:
  std::vector<SimMachine> Machines() const override {
    SimMachine m{kIp, 8, "02:00:00:00:00:02", 12, 4};
    m.videoBoard = false;
    return {m};
  }
};

// Input 1 on a layer of the LAYER page; on the Input Setting page a picture is
// given to input 1 by a double click on its tile's picture (the file chosen in
// the file dialog): back on the LAYER page the layer's box shows that picture.
TEST_F(InputPicturesByPointer, FirstInputsNewPictureReachesItsLayerBox) {
  ToPage(PAGE_LAYER);
  std::size_t mark = Mark();
  QWidget& layers = main->MainLayer();
  Drag(TileCentre(*Panel().Tile(0)), layers.mapToGlobal(QPoint(layers.width() / 3, layers.height() / 3)));
  ASSERT_TRUE(Pump([&] { return LayerNamed(mark, 0); }, 10000)) << "the drop opened no layer on input 1";
  Idle();
  const auto box = [&]() -> QWidget* {
    for (int slot = 0; slot < 16; ++slot)
      if (const CCell* b = main->MainLayer().LayerBox(slot); b && b->GetItemId() == (SlotOf(0) | PortOf(0) << 8))
        return b->ChildWindow();
    return nullptr;
  };
  ASSERT_NE(box(), nullptr) << "no layer box shows input 1";
  const QColor picture(200, 40, 160);
  const auto shown = [&] {
    QWidget* w = box();
    return w && w->isVisible() ? ShareNear(ScreenAt(QRect(w->mapToGlobal(QPoint(0, 0)), w->size())), picture, 20) : 0.0;
  };
  ASSERT_LT(shown(), 0.05) << "the box shows the picture already";

  // The picture file the user picks in the file dialog.
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/camera.bmp");
  QImage image(352, 240, QImage::Format_RGB888);
  image.fill(picture);
  ASSERT_TRUE(image.save(file, "BMP"));
  zeb::DialogSeams answer;
  answer.chooseBmpFile = [&](QWidget*) { return file; };
  zeb::ScopedDialogSeams seams(answer);

  OpenInputSetting();
  const InputSrcCell& tile = *Panel().Tile(0);
  const zeb::Rect& area = tile.PictureArea();
  ASSERT_TRUE(zeb::test::XDoubleClick(&Panel(), QPoint(area.left + area.Width() / 2, area.top + area.Height() / 2 - Panel().ScrollY())));
  const QString stored = GetInputImagePath(0, QString());
  ASSERT_TRUE(Pump([&] { return QFile::exists(stored); }, 10000)) << "input 1's picture file was not written";

  ToPage(PAGE_LAYER);
  EXPECT_TRUE(Pump([&] { return shown() > 0.5; }, 10000)) << "the layer box does not show input 1's new picture ("
                                                        << shown() << " of it in the picture's colour)";
  zeb::test::SaveScreen(QStringLiteral("layer_box_input_picture.png"));
}

// The machine as README command 1 starts it, with no stream set up by hand:
// the presets page's live area plays the machine's PREVIEW and AUX PREVIEW
// pictures (the simulator puts its first two inputs' pictures there), read as
// moving pixels of the two viewers in their inputs' field colours.
TEST_F(InputPagesByPointer, PresetsLiveAreaPlaysThePreviewPicturesUnasked) {
  ToPage(PAGE_PRESETS);
  auto* presets = static_cast<ZEB_PresetsDlg*>(main->LayoutWindow(zeb::layout::Win::Presets));
  ASSERT_NE(presets, nullptr);
  ZEB_PresetDetailDlg& panel = presets->DetailPanel();
  ASSERT_TRUE(Pump([&] { return panel.PreviewShown() && panel.AuxPreviewShown(); }, 10000))
      << "the live viewers are not shown";
  const auto playing = [&](int v) { return panel.Viewer(v).View().FramesPresented() >= 10; };
  ASSERT_TRUE(Pump([&] { return playing(0) && playing(1); }, 20000))
      << "viewers presented " << panel.Viewer(0).View().FramesPresented() << " and "
      << panel.Viewer(1).View().FramesPresented() << " frames";
  for (int v : {0, 1}) {
    SCOPED_TRACE(v == 0 ? "PREVIEW" : "AUX PREVIEW");
    const zeb::SdlHost* host = panel.Viewer(v).Host();
    ASSERT_NE(host, nullptr);
    const QRect r(host->mapToGlobal(QPoint(0, 0)), host->size());
    const QImage first = ScreenAt(r);
    Pump([] { return false; }, 500);
    const QImage second = ScreenAt(r);
    EXPECT_NE(first, second) << "the picture does not move";
    EXPECT_GT(ShareNear(second, FieldRgb(v + 1), 24), 0.4) << "not input " << v + 1 << "'s picture";
  }
  zeb::test::SaveScreen(QStringLiteral("presets_live_area_unasked.png"));
}

// Window A of the 4K input (the machine reports the four quarters, all on) is
// edited on its box with the pointer: its corner dragged in shrinks it and sends
// the four windows on the release; moved onto window B it is refused on the
// release (nothing sent, the box back at its place); moved within its quarter it
// is sent; with B switched off, its corner dragged to the far corner of the
// drawing stops at 1920 x 1080.
TEST_F(InputPagesByPointer, PreCropWindowBoxIsMovedAndSizedWithThePointer) {
  OpenInputSetting();
  EditWindow(0);
  using D = ZEB_InputSetDlg;
  const zeb::Rect area = Page().DrawArea();
  const QRect quarterA = BoxOnScreen(0);
  ASSERT_GT(quarterA.width(), 40) << "window A is not drawn as a quarter";
  ASSERT_GT(OrangeAlongColumn(quarterA.left(), quarterA.top() + 8, quarterA.bottom() - 8), 0.1)
      << "window A's box is not drawn";

  // 1. The bottom-right corner dragged to the middle of the box: half the size, sent on the release.
  const QPoint corner = quarterA.topLeft() + QPoint(quarterA.width() - 2, quarterA.height() - 2);
  const QPoint half = quarterA.topLeft() + QPoint(quarterA.width() / 2, quarterA.height() / 2);
  ASSERT_LT(OrangeAlongColumn(half.x(), quarterA.top() + 8, half.y() - 8), 0.02) << "no edge there yet";
  std::size_t mark = Mark();
  Drag(corner, half);
  auto sent = Windows(mark);
  ASSERT_EQ(sent.size(), 4u) << "one command for each window, once";
  for (int w = 0; w < 4; ++w) EXPECT_EQ(sent[size_t(w)][1], w + 1);
  const int hAct = U16(sent[0], 6), vAct = U16(sent[0], 8);
  EXPECT_EQ(U16(sent[0], 2), 0);
  EXPECT_EQ(U16(sent[0], 4), 0);
  EXPECT_NEAR(hAct, (half.x() - Page().mapToGlobal(QPoint(area.left, 0)).x()) * ScaleX(), 2 * ScaleX());
  EXPECT_NEAR(vAct, (half.y() - Page().mapToGlobal(QPoint(0, area.top)).y()) * ScaleY(), 2 * ScaleY());
  EXPECT_EQ(sent[0], WindowPayload(1, 0, 0, hAct, vAct));
  EXPECT_EQ(sent[1], WindowPayload(2, 1920, 0, 1920, 1080)) << "window B stays the top-right quarter";
  EXPECT_EQ(sent[3], WindowPayload(4, 1920, 1080, 1920, 1080));
  EXPECT_EQ(Shown(D::IDC_CROP_HACT).toInt(), hAct) << "the page shows what was sent";
  EXPECT_EQ(Shown(D::IDC_CROP_VACT).toInt(), vAct);
  const QRect small = BoxOnScreen(0);
  EXPECT_NEAR(small.width(), quarterA.width() / 2, 3);
  EXPECT_GT(OrangeAlongColumn(small.right(), small.top() + 4, small.bottom() - 4), 0.1) << "the box is drawn smaller";

  // 2. Moved right by one and a half of its widths, into window B: refused on the release.
  mark = Mark();
  const QPoint inside = small.center();
  Drag(inside, inside + QPoint(small.width() * 3 / 2, 0));
  Pump([] { return false; }, 500);
  EXPECT_TRUE(Sent(kInputPrecrop, mark).empty()) << "an overlapping window went to the machine";
  EXPECT_EQ(Shown(D::IDC_CROP_HPOS), "0") << "the edits show the stored window again";
  EXPECT_EQ(Shown(D::IDC_CROP_HACT).toInt(), hAct);
  EXPECT_EQ(BoxOnScreen(0), small) << "the box is back at its place";
  const int movedRight = small.right() + small.width() * 3 / 2;
  EXPECT_LT(OrangeAlongColumn(movedRight, small.top() + 4, small.bottom() - 4), 0.02) << "the refused box stays drawn";
  EXPECT_GT(OrangeAlongColumn(small.right(), small.top() + 4, small.bottom() - 4), 0.1);

  // 3. Moved right by half its width, still within quarter A: sent.
  mark = Mark();
  const int dx = small.width() / 2;
  Drag(small.center(), small.center() + QPoint(dx, 0));
  sent = Windows(mark);
  ASSERT_EQ(sent.size(), 4u);
  const int hPos = U16(sent[0], 2);
  EXPECT_NEAR(hPos, dx * ScaleX(), 3 * ScaleX());
  EXPECT_EQ(sent[0], WindowPayload(1, hPos, 0, hAct, vAct)) << "a move keeps the size";
  EXPECT_EQ(Shown(D::IDC_CROP_HPOS).toInt(), hPos);
  EXPECT_GT(OrangeAlongColumn(BoxOnScreen(0).left(), small.top() + 4, small.bottom() - 4), 0.1);

  // 4. Window B switched off (parked as 256 x 256, bottom left); A's corner dragged to the
  // drawing's far corner stops at 1920 x 1080.
  EditWindow(1);
  ASSERT_TRUE(Page().Button(D::IDC_CROP_ONOFF).IsChecked()) << "window B is on";
  mark = Mark();
  pointer.Click(Page().Button(D::IDC_CROP_ONOFF));
  sent = Windows(mark);
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[1], WindowPayload(2, 0, 1904, 256, 256));
  const QRect moved = BoxOnScreen(0);
  const QPoint farCorner = Page().mapToGlobal(QPoint(area.right - 2, area.bottom - 2));
  mark = Mark();
  Drag(moved.topLeft() + QPoint(moved.width() - 2, moved.height() - 2), farCorner);
  EXPECT_EQ(Page().EditedWindow(), 0) << "a press on A's box edits A";
  sent = Windows(mark);
  ASSERT_EQ(sent.size(), 4u);
  // The position comes back from the box as drawn, within a screen pixel.
  const int cappedPos = U16(sent[0], 2);
  EXPECT_NEAR(cappedPos, hPos, 2 * ScaleX());
  EXPECT_EQ(sent[0], WindowPayload(1, cappedPos, 0, 1920, 1080));
  EXPECT_EQ(Shown(D::IDC_CROP_HACT), "1920");
  EXPECT_EQ(Shown(D::IDC_CROP_VACT), "1080");
  const QRect capped = BoxOnScreen(0);
  EXPECT_NEAR(capped.width(), area.Width() / 2, 3) << "half the drawing: 1920 of 3840";
  EXPECT_GT(OrangeAlongColumn(capped.right(), capped.top() + 4, capped.bottom() - 4), 0.1);
  zeb::test::SaveScreen(QStringLiteral("input_setting_window_capped.png"));
}

}  // namespace
