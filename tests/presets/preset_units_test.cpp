// The presets page's geometry, key lamps and name pictures, against tables
// written from the page's rules and a 1-bit bitmap file built by hand.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/records/key_record.h"
#include "presets/preset_cell.h"
#include "presets/preset_lamps.h"
#include "presets/preset_layout.h"
#include "presets/preset_picture.h"
#include "tests/support/widget_app.h"

namespace {

using zeb::Rect;
using namespace zeb::presets;

struct LayoutCase {
  int width, height;
  Rect tile0, tile1, tile9, tile10, tile29;
  int tilesBottom;
  Rect pageDown, pageUp, pageNumber, save, clear, clearAll, aux, panel;
  int dividerX;
};

// Client 1920 x 1040: a page frame 1000 high, below the 770 rule: 78-pixel
// tiles 5 apart and 45-pixel buttons. Client 1920 x 1140: 1100 high, 68-pixel
// tiles 10 apart and 80-pixel buttons.
const LayoutCase kLayouts[] = {
    {1920, 1040, {4, 36, 187, 114}, {4, 119, 187, 197}, {4, 783, 187, 861}, {197, 36, 380, 114},
     {390, 783, 573, 861}, 865, {4, 865, 193, 910}, {386, 865, 575, 910}, {257, 871, 321, 903},
     {4, 920, 193, 965}, {195, 920, 384, 965}, {4, 975, 193, 1020}, {386, 975, 575, 1020},
     {581, 36, 1916, 1036}, 579},
    {1920, 1140, {4, 36, 187, 104}, {4, 114, 187, 182}, {4, 738, 187, 806}, {197, 36, 380, 104},
     {390, 738, 573, 806}, 810, {4, 810, 193, 890}, {386, 810, 575, 890}, {257, 834, 321, 866},
     {4, 900, 193, 980}, {195, 900, 384, 980}, {4, 990, 193, 1070}, {386, 990, 575, 1070},
     {581, 36, 1916, 1136}, 579},
};

TEST(PresetPageLayout, TilesButtonsAndPanelFollowBothHeightRules) {
  for (const LayoutCase& c : kLayouts) {
    SCOPED_TRACE(c.height);
    const PresetPageLayout l = ComputePresetPageLayout(c.width, c.height);
    EXPECT_EQ(l.tiles[0], c.tile0);
    EXPECT_EQ(l.tiles[1], c.tile1);
    EXPECT_EQ(l.tiles[9], c.tile9);
    EXPECT_EQ(l.tiles[10], c.tile10);
    EXPECT_EQ(l.tiles[29], c.tile29);
    EXPECT_EQ(l.tilesBottom, c.tilesBottom);
    EXPECT_EQ(l.pageButtons[0], c.pageDown);
    EXPECT_EQ(l.pageButtons[1], c.pageUp);
    EXPECT_EQ(l.pageNumber, c.pageNumber);
    EXPECT_EQ(l.actionButtons[0], c.save);
    EXPECT_EQ(l.actionButtons[1], c.clear);
    EXPECT_EQ(l.actionButtons[3], c.clearAll);
    EXPECT_EQ(l.actionButtons[5], c.aux);
    EXPECT_EQ(l.panel, c.panel);
    EXPECT_EQ(l.dividerX, c.dividerX);
  }
}

TEST(PresetCell, NarrowTilesGiveNarrowerLabelsThanTheNumberBox) {
  // 183 x 78: labels as wide as the number box + 2; 80 x 78: half the room right of the name.
  PresetCell wide(Rect{4, 36, 187, 114});
  EXPECT_EQ(wide.NumberBox(), (Rect{8, 45, 46, 77}));
  EXPECT_EQ(wide.Bar(0), (Rect{97, 45, 120, 50}));
  EXPECT_EQ(wide.Bar(2), (Rect{147, 45, 170, 50}));
  EXPECT_EQ(wide.NameRect(), (Rect{8, 84, 95, 116}));
  EXPECT_EQ(wide.MainLabel(), (Rect{97, 66, 137, 98}));
  EXPECT_EQ(wide.AuxLabel(), (Rect{139, 66, 179, 98}));
  PresetCell narrow(Rect{0, 0, 80, 78});
  EXPECT_EQ(narrow.MainLabel().Width(), (80 - narrow.MainLabel().left - 4) / 2);
  EXPECT_LT(narrow.MainLabel().Width(), narrow.NumberBox().Width());
}

// Columns of ink of one kind inside a rectangle of a drawn tile: first and last.
struct InkSpan {
  int first = -1, last = -1;
};
template <typename IsInk>
InkSpan InkColumns(const QImage& img, const Rect& r, IsInk isInk) {
  InkSpan s;
  for (int x = r.left; x < r.right; ++x)
    for (int y = r.top; y < r.bottom; ++y)
      if (isInk(img.pixel(x, y))) {
        if (s.first < 0) s.first = x;
        s.last = x;
        break;
      }
  return s;
}

// What a user reads on a 183 x 78 tile: a long name ends short of the labels
// (elided, not cut at the edge of its room), a short one shows whole, and the
// Main / Aux captions stay inside their frames.
TEST(PresetCell, NamesAndCaptionsStayInsideTheirBoxes) {
  zeb::test::EnsureWidgetApp("test_presets");
  auto orange = [](QRgb c) { return qRed(c) > 170 && qGreen(c) > 90 && qBlue(c) < 90; };
  auto light = [](QRgb c) { return qRed(c) > 150 && qGreen(c) > 150 && qBlue(c) > 150; };
  struct Case {
    const char* name;
    bool longName;
  } cases[] = {{"Opening Show", true}, {"WWWWWWWWWW", true}, {"Show", false}};
  for (const Case& c : cases) {
    PresetCell cell(Rect{4, 36, 187, 114});
    cell.SetNumberText(QStringLiteral("12"));
    cell.SetName(QString::fromLatin1(c.name));
    cell.SetMainFlag(1);
    cell.SetAuxFlag(2);
    QImage img(200, 130, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
      QPainter p(&img);
      cell.Draw(&p);
    }
    const Rect name = cell.NameRect();
    // The name's own columns: left of the labels (the label frames are orange too).
    const InkSpan ink = InkColumns(img, Rect{name.left, name.top, std::min(name.right, cell.MainLabel().left), name.bottom}, orange);
    ASSERT_GE(ink.first, 0) << c.name;
    EXPECT_LE(ink.last, name.right - 3) << c.name << ": the name is cut at the edge of its room";
    if (c.longName) EXPECT_GE(ink.last, name.right - 25) << c.name << ": the room is used";
    else EXPECT_LT(ink.last, name.right - 25) << c.name;
    for (const Rect& label : {cell.MainLabel(), cell.AuxLabel()}) {
      Rect inner = label;
      inner.Inflate(-1, -1);
      const InkSpan caption = InkColumns(img, inner, light);
      ASSERT_GE(caption.first, 0) << c.name;
      EXPECT_GE(caption.first, label.left + 3) << c.name << ": the caption runs into its frame";
      EXPECT_LE(caption.last, label.right - 4) << c.name << ": the caption runs into its frame";
    }
  }
}

TEST(PresetKeyLamps, LampsByStateAndSelection) {
  struct Case {
    int state;
    bool selected;
    PresetLamps lamps;
  };
  const Case cases[] = {
      {0, false, {1, 0, 0}}, {0, true, {2, 0, 0}}, {1, false, {0, 1, 0}},
      {1, true, {0, 2, 0}},  {2, false, {1, 1, 0}}, {2, true, {0, 0, 3}},
  };
  for (const Case& c : cases) {
    KeyRecord key{};
    SetPresetKeyLamps(key, c.state, c.selected);
    EXPECT_EQ((PresetLamps{key.lampA, key.lampB, key.mode}), c.lamps) << c.state << " " << c.selected;
    EXPECT_EQ(+key.changed, 1);
  }
}

// A picture with a pattern no row repeats: white where (x + 3y) mod 7 is 0.
bool White(int x, int y) { return (x + 3 * y) % 7 == 0; }

QByteArray HandMadeBitmap() {
  QByteArray f(446, '\0');
  auto put32 = [&](int at, quint32 v) {
    for (int i = 0; i < 4; ++i) f[at + i] = char((v >> (8 * i)) & 0xFF);
  };
  f[0] = 'B', f[1] = 'M';
  put32(2, 446);
  put32(10, 62);
  put32(14, 40);
  put32(18, 64);
  put32(22, 48);
  f[26] = 1;  // planes
  f[28] = 1;  // bits per pixel
  // Colour 0 black, colour 1 white.
  f[58] = char(0xFF), f[59] = char(0xFF), f[60] = char(0xFF);
  for (int row = 0; row < 48; ++row) {
    const int y = 47 - row;  // bottom row first
    for (int x = 0; x < 64; ++x)
      if (White(x, y)) f[62 + row * 8 + x / 8] = char(quint8(f[62 + row * 8 + x / 8]) | (0x80 >> (x % 8)));
  }
  return f;
}

TEST(PresetNamePicture, FileHeaderAndRowsMatchAHandMadeFile) {
  zeb::test::EnsureWidgetApp("test_presets");
  QImage img(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) img.setPixel(x, y, White(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  QTemporaryDir dir;
  const QString path = dir.filePath("PFile37.BMP");
  ASSERT_TRUE(SaveNamePicture(img, path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray written = f.readAll();
  const QByteArray expected = HandMadeBitmap();
  ASSERT_EQ(written.size(), 446);
  // Bytes 34..53 (image size, resolutions, colour counts) are the writer's to fill.
  EXPECT_EQ(written.left(34), expected.left(34));
  EXPECT_EQ(written.mid(54), expected.mid(54));

  // The keyboard takes the rows top first, as stored.
  const QString handMade = dir.filePath("hand.bmp");
  QFile h(handMade);
  ASSERT_TRUE(h.open(QIODevice::WriteOnly));
  h.write(expected);
  h.close();
  KeyPicture rows{};
  ASSERT_TRUE(ReadKeyPicture(handMade, rows));
  for (int y = 0; y < 48; ++y)
    for (int b = 0; b < 8; ++b)
      ASSERT_EQ(rows[size_t(y * 8 + b)], quint8(expected[62 + (47 - y) * 8 + b])) << y << " " << b;
  EXPECT_EQ(PictureRows(img), rows);
}

TEST(PresetNamePicture, NamesAreDrawnInTwoColoursAboutTheCentre) {
  zeb::test::EnsureWidgetApp("test_presets", true);
  const QImage img = RenderNamePicture(QStringLiteral("8"), NamePictureFont(1920));
  int minX = 64, maxX = -1, minY = 48, maxY = -1;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const QRgb p = img.pixel(x, y);
      ASSERT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
      if (p == qRgb(255, 255, 255)) minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
  ASSERT_GE(maxX, 0) << "nothing drawn";
  EXPECT_NEAR((minX + maxX) / 2.0, 32, 3);
  EXPECT_NEAR((minY + maxY) / 2.0, 24, 5);
}

}  // namespace
