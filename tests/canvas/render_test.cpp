// The canvas and the label overlay painted to pictures: geometry and colours of what
// is drawn, never glyph shapes. Each scene is also saved as a PNG in <build>/gallery/
// for a person to look at.
#include <QDir>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

#include "canvas/dlg_base.h"
#include "canvas_support.h"
#include "ui/gdi_paint.h"

using canvas_test::AppInit;
using canvas_test::Host;
using zeb::Rect;

namespace {

QString GalleryFolder() {
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  return QDir(dir).absolutePath();
}

// Paints the canvas's exposed rectangle onto a picture that starts in a colour the canvas
// never uses, so unpainted pixels show.
QImage Shot(CPictureCtrl* c, const Rect& exposed, const QString& name = {}) {
  QImage img(c->width(), c->height(), QImage::Format_RGB32);
  img.fill(QColor(0x12, 0x34, 0x56));
  {
    QPainter p(&img);
    c->Paint(&p, exposed);
  }
  if (!name.isEmpty()) img.save(GalleryFolder() + "/" + name + ".png");
  return img;
}

QRgb Rgb(zeb::ColorRef c) { return zeb::ToQColor(c).rgb(); }
constexpr QRgb kBlack = 0xFF000000;

// The bounding box of every pixel of colour c within `area` (the whole picture when empty).
QRect Extent(const QImage& img, QRgb c, QRect area = {}) {
  if (area.isNull()) area = img.rect();
  QRect r;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (img.pixel(x, y) == c) r |= QRect(x, y, 1, 1);
  return r;
}
int Count(const QImage& img, QRgb c) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += img.pixel(x, y) == c;
  return n;
}

struct Bare {
  AppInit app;
  Host host;
  CPictureCtrl* canvas;
  explicit Bare(int w = 400, int h = 300) {
    host.resize(w, h);
    canvas = new CPictureCtrl(&host);
    canvas->setGeometry(0, 0, w, h);
    canvas->SetPlainCellScale(1.0, 1.0);
    canvas->SetLayerCellScale(1.0, 1.0);
  }
};

}  // namespace

TEST(CanvasPaint, EmptyCanvasIsBlackAndOnlyTheExposedPartIsPainted) {
  Bare b;
  const QImage img = Shot(b.canvas, {100, 50, 300, 250});
  EXPECT_EQ(Extent(img, kBlack), QRect(100, 50, 200, 200));
  EXPECT_EQ(Count(img, kBlack), 200 * 200);
  // Through the window's own paint: black everywhere.
  const QImage grabbed = b.canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(Count(grabbed, kBlack), 400 * 300);
}

TEST(CanvasPaint, DotGridOnlyOverThePagesVisiblePart) {
  Bare b;
  b.canvas->setGeometry(-100, -30, 800, 600);  // the page shows canvas (100, 30)..(500, 330)
  b.canvas->ShowGrid(true);
  const QImage img = Shot(b.canvas, {0, 0, 800, 600}, QStringLiteral("canvas_grid"));
  const QRgb white = Rgb(0xFFFFFF);
  EXPECT_EQ(Count(img, white), 10 * 8);
  EXPECT_EQ(Extent(img, white), QRect(QPoint(100, 30), QPoint(460, 310)));
  EXPECT_EQ(img.pixel(140, 70), white);
  EXPECT_EQ(img.pixel(141, 70), kBlack);
  EXPECT_EQ(img.pixel(60, 30), kBlack);  // left of the page: no dot
}

TEST(CanvasPaint, BoxFacesFramesAndColours) {
  Bare b;
  CCell* plain = b.canvas->AddCell(120, 80, QStringLiteral("OUT1"), 20, 20, 0x100);
  CCell* layer = b.canvas->SetLayerCell(120, 80, 200, 20, QStringLiteral("[ 1 ]_INPUT"), 0, 1, 1);
  CCell* passive = b.canvas->AddCell(120, 80, QStringLiteral("OUT2"), 20, 150, 0x101);
  passive->SetLocked(true);
  passive->SetFrameOnly(true);
  b.canvas->SelectCell(plain);
  const QImage img = Shot(b.canvas, {0, 0, 400, 300}, QStringLiteral("canvas_boxes"));
  // Selected plain box: face 0xA54000, frame 0x808080 on its outermost pixels only.
  EXPECT_EQ(img.pixel(60, 70), Rgb(0xA54000));
  EXPECT_EQ(img.pixel(20, 20), Rgb(0x808080));
  EXPECT_EQ(img.pixel(139, 99), Rgb(0x808080));
  EXPECT_EQ(img.pixel(140, 60), kBlack);
  EXPECT_EQ(img.pixel(60, 100), kBlack);
  EXPECT_EQ(img.pixel(21, 95), Rgb(0xA54000));
  // Layer 0: its colour, frame 0xC0C0C0 when not selected.
  EXPECT_EQ(img.pixel(300, 70), Rgb(0x68E9E9));
  EXPECT_EQ(img.pixel(200, 20), Rgb(0xC0C0C0));
  EXPECT_EQ(img.pixel(319, 99), Rgb(0xC0C0C0));
  EXPECT_EQ(img.pixel(320, 99), kBlack);
  // The passive output: a dotted 0x484848 outline and nothing inside.
  EXPECT_EQ(img.pixel(80, 190), kBlack);
  const QRect outline = Extent(img, Rgb(0x484848), QRect(0, 140, 400, 160));
  EXPECT_EQ(outline, QRect(QPoint(20, 150), QPoint(139, 229)));
  EXPECT_GT(Count(img.copy(20, 150, 120, 1), kBlack), 0);  // dotted, not solid
  (void)layer;
}

TEST(CanvasPaint, OverlapOfWindowlessLayersIsOutlinedDotted) {
  Bare b;
  b.canvas->SetLayerCell(100, 100, 100, 100, QStringLiteral("[ 1 ]_A"), 0, 1, 1);
  b.canvas->SetLayerCell(100, 100, 150, 150, QStringLiteral("[ 2 ]_B"), 1, 2, 1);
  const QImage img = Shot(b.canvas, {0, 0, 400, 300}, QStringLiteral("canvas_overlap"));
  const QRgb c = Rgb(0xC08000);
  EXPECT_EQ(Extent(img, c), QRect(QPoint(150, 150), QPoint(199, 199)));
  EXPECT_GT(Count(img.copy(150, 150, 50, 1), c), 10);
  EXPECT_GT(Count(img.copy(150, 150, 50, 1), c), 0);
  EXPECT_LT(Count(img.copy(150, 150, 50, 1), c), 50);  // dotted
  EXPECT_NE(img.pixel(175, 175), c);
}

TEST(CanvasPaint, SnapSquaresLieOnTheCornerOutward) {
  Bare b;
  CCell* target = b.canvas->SetLayerCell(100, 100, 200, 100, QStringLiteral("[ 1 ]_A"), 0, 1, 1);
  CCell* moving = b.canvas->SetLayerCell(50, 50, 302, 202, QStringLiteral("[ 2 ]_B"), 1, 2, 1);
  b.host.show();
  QTest::mousePress(b.canvas, Qt::LeftButton, {}, {327, 227});
  QTest::mouseMove(b.canvas, {326, 226});  // top-left now at (301, 201): by the target's bottom-right
  ASSERT_EQ(b.canvas->SnapMarker(), SNAP_MARKER_BOTTOM_RIGHT);
  ASSERT_EQ(b.canvas->SnapMarkerRect(), target->GetCanvasRect());
  const QImage img = Shot(b.canvas, {0, 0, 400, 300}, QStringLiteral("canvas_snap_marker"));
  QTest::mouseRelease(b.canvas, Qt::LeftButton, {}, {326, 226});
  const QRgb yellow = Rgb(0x00FFFF);
  // Two 2-pixel squares from the corner (300, 200) right and down: (300, 200, 320, 220) and
  // (299, 199, 321, 221), each pen centred on its outline.
  EXPECT_EQ(Extent(img, yellow), QRect(QPoint(298, 198), QPoint(321, 221)));
  EXPECT_EQ(img.pixel(310, 200), yellow);
  EXPECT_EQ(img.pixel(320, 210), yellow);
  EXPECT_NE(img.pixel(310, 210), yellow);  // hollow
  EXPECT_NE(img.pixel(290, 190), yellow);  // nothing inside the target box
  (void)moving;
}

TEST(CanvasPaint, PreviewProgramBandsAndFrames) {
  struct Case {
    int mode;
    Rect rect;
  };
  const QRgb band = Rgb(0x404040), green = Rgb(0x00FF00), red = Rgb(0x0000FF), grey = Rgb(0x808080);
  Bare b;
  b.canvas->ShowPvwPgmFrames(true);
  b.canvas->SetPvwPgmRect({0, 0, 400, 300});
  // Mode 0: a 26-pixel band, then a 4-pixel green frame whose outer edge meets the area's.
  b.canvas->SetPvwPgmMode(0);
  QImage img = Shot(b.canvas, {0, 0, 400, 300}, QStringLiteral("canvas_pvwpgm_mode0"));
  EXPECT_EQ(img.pixel(10, 0), band);
  EXPECT_EQ(img.pixel(10, 25), band);
  for (int y : {26, 29, 296, 299}) EXPECT_EQ(img.pixel(200, y), green) << y;
  for (int y : {30, 295}) EXPECT_EQ(img.pixel(200, y), kBlack) << y;
  for (int x : {0, 3, 396, 399}) EXPECT_EQ(img.pixel(x, 150), green) << x;
  for (int x : {4, 395}) EXPECT_EQ(img.pixel(x, 150), kBlack) << x;
  EXPECT_GT(Count(img.copy(0, 0, 400, 26), green), 0);  // the word, in green on its band
  // Mode 1: red.
  b.canvas->SetPvwPgmMode(1);
  img = Shot(b.canvas, {0, 0, 400, 300}, QStringLiteral("canvas_pvwpgm_mode1"));
  EXPECT_EQ(img.pixel(200, 27), red);
  EXPECT_EQ(img.pixel(398, 150), red);
  EXPECT_GT(Count(img.copy(0, 0, 400, 26), red), 0);
  // Mode 2 on 101 pixels: PREVIEW 50 high above, PROGRAM 51 below.
  b.canvas->SetPvwPgmRect({0, 0, 400, 101});
  b.canvas->SetPvwPgmMode(2);
  img = Shot(b.canvas, {0, 0, 400, 300}, QStringLiteral("canvas_pvwpgm_mode2"));
  struct Row {
    int y;
    QRgb c;
  } rows[] = {{0, band},  {25, band},  {26, green}, {29, green}, {30, kBlack}, {45, kBlack}, {46, green},
              {49, green}, {50, band},  {75, band},  {76, red},   {79, red},   {80, kBlack}, {96, kBlack},
              {97, red},  {100, red}, {101, kBlack}};
  for (const Row& r : rows) EXPECT_EQ(img.pixel(8, r.y), r.c) << r.y;
  // Mode 3: a grey divider two pixels wide in the middle; no band, no frame.
  b.canvas->SetPvwPgmRect({0, 0, 400, 300});
  b.canvas->SetPvwPgmMode(3);
  img = Shot(b.canvas, {0, 0, 400, 300}, QStringLiteral("canvas_pvwpgm_mode3"));
  EXPECT_EQ(Extent(img, grey), QRect(199, 0, 2, 300));
  EXPECT_EQ(Count(img, band), 0);
  // Mode 4: nothing.
  b.canvas->SetPvwPgmMode(4);
  img = Shot(b.canvas, {0, 0, 400, 300});
  EXPECT_EQ(Count(img, kBlack), 400 * 300);
}

TEST(CanvasPaint, LargeCanvasPaintsOnlyWhatThePageShows) {
  AppInit app;
  Host page;
  page.resize(1920, 1080);
  auto* canvas = new CPictureCtrl(&page);
  canvas->setGeometry(-500, -300, 10000, 10000);
  canvas->ShowGrid(true);
  QRect painted;
  struct Spy : QObject {
    QRect* out;
    explicit Spy(QRect* o) : out(o) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) *out |= static_cast<QPaintEvent*>(e)->rect();
      return false;
    }
  } spy(&painted);
  canvas->installEventFilter(&spy);
  const QImage shot = page.grab().toImage().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(painted, QRect(500, 300, 1920, 1080));
  EXPECT_EQ(shot.pixel(0, 0), Rgb(0xFFFFFF));  // the grid starts at the page's corner
  EXPECT_EQ(shot.pixel(40, 40), Rgb(0xFFFFFF));
  EXPECT_EQ(shot.pixel(20, 20), kBlack);
}

// ---- label overlay ------------------------------------------------------------

namespace {
struct Overlay {
  AppInit app;
  Host host;
  CDlgBase* dlg;
  Overlay() {
    host.resize(400, 300);
    dlg = new CDlgBase(&host);
    dlg->setGeometry(10, 10, 200, 80);
    dlg->SetName(QStringLiteral("[ 1 ]_INPUT:[ 3 ]  HDMI"));
  }
};
constexpr QRgb kMagenta = 0xFFFF00FF;
constexpr QRgb kGreyText = 0xFF808080;
constexpr QRgb kRedMark = 0xFFFF0000;
}  // namespace

TEST(CanvasOverlay, SplitsTheLabelAtTheFirstUnderscore) {
  AppInit app;
  CDlgBase d;
  d.SetName(QStringLiteral("[ 1 ]_INPUT:A_B"));
  EXPECT_EQ(d.FirstLine(), QStringLiteral("[ 1 ]"));
  EXPECT_EQ(d.SecondLine(), QStringLiteral("INPUT:A_B"));
  d.SetName(QStringLiteral("no underscore"));
  EXPECT_TRUE(d.FirstLine().isEmpty());
  EXPECT_TRUE(d.SecondLine().isEmpty());
  d.SetName(QStringLiteral("ends_"));
  EXPECT_EQ(d.FirstLine(), QStringLiteral("ends"));
  EXPECT_TRUE(d.SecondLine().isEmpty());
}

TEST(CanvasOverlay, InactiveDashedOutlineOnUnclippedEdgesOnly) {
  Overlay o;
  QImage img = o.dlg->Render();
  img.save(GalleryFolder() + "/overlay_inactive.png");
  EXPECT_GT(Count(img.copy(0, 0, 200, 40), kMagenta), 0);  // first line
  EXPECT_GT(Count(img.copy(0, 20, 200, 40), kGreyText), 40);  // second line grey, frame grey
  // Dashed: grey and gaps along each edge.
  for (QRect edge : {QRect(0, 0, 200, 1), QRect(0, 79, 200, 1), QRect(0, 0, 1, 80), QRect(199, 0, 1, 80)}) {
    const QImage e = img.copy(edge);
    EXPECT_GT(Count(e, kGreyText), 5);
    EXPECT_GT(Count(e, kBlack), 5);
  }
  EXPECT_EQ(img.pixel(100, 60), kBlack);
  // Right clip 50: no right edge, nothing at or right of x = 150.
  o.dlg->SetClip(50, 0);
  img = o.dlg->Render();
  img.save(GalleryFolder() + "/overlay_clipped_right.png");
  EXPECT_EQ(Count(img.copy(150, 0, 50, 80), kBlack), 50 * 80);
  EXPECT_GT(Count(img.copy(0, 79, 150, 1), kGreyText), 5);  // the bottom edge stays
  // Clipped completely: nothing at all.
  o.dlg->SetClip(200, 80);
  img = o.dlg->Render();
  EXPECT_EQ(Count(img, kBlack), 200 * 80);
}

TEST(CanvasOverlay, ActiveBlinksRedCornersAndTheMaskKeepsDrawnPixelsOnly) {
  Overlay o;
  o.host.show();
  o.dlg->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&o.host));
  o.dlg->SetActive(true);
  ASSERT_TRUE(o.dlg->BlinkOn());
  QImage img = o.dlg->Render();
  img.save(GalleryFolder() + "/overlay_active.png");
  for (QPoint p : {QPoint(1, 1), QPoint(1, 30), QPoint(30, 1), QPoint(198, 1), QPoint(198, 78), QPoint(1, 78)})
    EXPECT_EQ(img.pixel(p), kRedMark) << p.x() << "," << p.y();
  EXPECT_EQ(img.pixel(100, 1), kBlack);  // marks are 40 long
  EXPECT_EQ(Count(img, kGreyText), 0);   // both lines magenta, no dashed outline
  // The window's shape after a paint: exactly its non-black pixels.
  o.dlg->repaint();
  const QRegion shape = o.dlg->mask();
  EXPECT_TRUE(shape.contains(QPoint(1, 1)));
  EXPECT_FALSE(shape.contains(QPoint(100, 60)));
  EXPECT_EQ(shape, CDlgBase::ShapeOf(img));
  // The blink turns the marks off and on again every 500 ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !o.dlg->BlinkOn(); }, 3000));
  EXPECT_EQ(Count(o.dlg->Render(), kRedMark), 0);
  o.dlg->SetActive(false);
  EXPECT_FALSE(o.dlg->IsActive());
  EXPECT_GT(Count(o.dlg->Render(), kGreyText), 0);
}

TEST(CanvasOverlay, EnterAndEscapeAreSwallowed) {
  Overlay o;
  o.host.show();
  o.dlg->show();
  o.dlg->setFocus();
  QTest::keyClick(o.dlg, Qt::Key_Escape);
  QTest::keyClick(o.dlg, Qt::Key_Return);
  EXPECT_TRUE(o.dlg->isVisible());
}

TEST(CanvasPaint, GalleryLayerPageScene) {
  canvas_test::Scene s(false);
  s.canvas->ShowGrid(true);
  s.canvas->ShowPvwPgmFrames(true);
  s.canvas->SetPvwPgmMode(0);
  s.canvas->SetPvwPgmRect({0, 0, 800, 600});
  CCell* l1 = s.canvas->SetLayerCell(1200, 700, 700, 300, QStringLiteral("[ 2 ]_INPUT:[ 4 ]  SDI"), 1, 3, 1);
  s.canvas->SetLayerCell(1500, 900, 2400, 200, QStringLiteral("[ 3 ]_INPUT:[ 7 ]  DVI"), 2, 4, 1);
  s.canvas->SetViewOrigin(canvas_test::Scene::kView);
  s.canvas->SelectCell(l1);
  const QImage img = Shot(s.canvas, {0, 0, 800, 600}, QStringLiteral("canvas_layer_page"));
  EXPECT_EQ(img.pixel(7 + 180, 33 + 100), Rgb(0xA54000));  // the selected layer
  EXPECT_GT(Count(img, Rgb(0xC08000)), 0);                  // layers 1 and 2 overlap layer 0
}
