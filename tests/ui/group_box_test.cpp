// The group box: the caption's gap by alignment, colours, captions and the
// disabled look.
#include "ui/group_box.h"

#include <gtest/gtest.h>

#include "tests/ui/kitbase_support.h"
#include "ui/mbase_dialog.h"

namespace {

using kitbase_test::AppInit;

class GroupBoxTest : public testing::Test {
 protected:
  AppInit app;
};

TEST_F(GroupBoxTest, GapByAlignment) {
  const zeb::Rect frame{0, 0, 300, 100};
  const struct {
    int align, x1, x2;
  } cases[] = {{CSxGroupBox::BS_LEFT, 8, 58}, {CSxGroupBox::BS_RIGHT, 242, 292}, {CSxGroupBox::BS_CENTER, 125, 175}};
  for (const auto& c : cases) {
    // The arguments are an offset of 8, a caption width of 50 and a height of 16. On the right the
    // gap ends at 300 - 8 = 292 and starts 50 earlier, at 242; centred, it starts at (300 - 50) /
    // 2 = 125.
    const auto g = CSxGroupBox::GapFor(frame, c.align, 8, 50, 16);
    EXPECT_EQ(g.x1, c.x1) << c.align;
    EXPECT_EQ(g.x2, c.x2) << c.align;
    EXPECT_EQ(g.y, 7) << c.align;
  }
  // Alignment comes from the box at set-up.
  EXPECT_EQ(CSxGroupBox(QStringLiteral("a"), nullptr, Qt::AlignRight).Alignment(), CSxGroupBox::BS_RIGHT);
  EXPECT_EQ(CSxGroupBox(QStringLiteral("a"), nullptr, Qt::AlignHCenter).Alignment(), CSxGroupBox::BS_CENTER);
  EXPECT_EQ(CSxGroupBox(QStringLiteral("a"), nullptr, Qt::AlignLeft).Alignment(), CSxGroupBox::BS_LEFT);
}

TEST_F(GroupBoxTest, TopEdgeStaysAtSevenPixelsWhateverTheWindowFont) {
  // Pages hand every child the dialog's font (15 or 20 high); the frame's top edge does not move.
  for (int px : {8, 13, 18, 30}) {
    CSxGroupBox box(QStringLiteral("Picture"));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(px);
    box.setFont(f);
    box.resize(200, 80);
    // LastGeometry reports what a paint worked out, so the box is painted first.
    box.grab();
    EXPECT_EQ(box.LastGeometry().y, 7) << px;
  }
}

TEST_F(GroupBoxTest, EmptyCaptionStillLeavesAGapOfTwoSpaces) {
  CSxGroupBox box;
  box.resize(200, 80);
  box.grab();
  const auto g = box.LastGeometry();
  EXPECT_EQ(g.x1, 8);
  // Measured in the caption's own font, which need not be the font of the widget.
  EXPECT_EQ(g.x2 - g.x1, QFontMetrics(box.CaptionFont()).horizontalAdvance(QStringLiteral("  ")));
}

TEST_F(GroupBoxTest, CaptionFollowsSetCaptionThenTheWindowTextAgain) {
  CSxGroupBox box(QStringLiteral("Output"));
  // SetCaption changes what is drawn but leaves title() alone. UpdateCaption then takes the title
  // again, dropping the caption set here.
  box.SetCaption(QStringLiteral("Ausgang"), true);
  EXPECT_EQ(box.Caption(), "Ausgang");
  EXPECT_EQ(box.title(), "Output");
  box.UpdateCaption();
  EXPECT_EQ(box.Caption(), "Output");
}

TEST_F(GroupBoxTest, ColoursAndTheDisabledFrame) {
  CSxGroupBox box(QStringLiteral("Blend"));
  box.SetBorderColors(0x009CEF, 0x123456, false);
  EXPECT_EQ(box.LineColor(), 0x009CEFu);
  EXPECT_EQ(box.SecondLineColor(), 0x123456u);
  // Zeros bring back the default colours, so they do not give a black frame.
  box.SetBorderColors(0, 0, false);
  EXPECT_EQ(box.LineColor(), CSxGroupBox::kShadow);
  EXPECT_EQ(box.SecondLineColor(), CSxGroupBox::kHighlight);

  MBaseDialog page(300, nullptr);
  // Create() is not called on this page, so its fonts are made by hand before it styles a box.
  page.CreateFonts();
  page.StyleGroupBox(&box, 2);
  EXPECT_EQ(box.LineColor(), 0x009CEFu);
  EXPECT_EQ(box.CaptionColor(), 0xEBEBEBu);
  EXPECT_EQ(box.LineWidth(), 2);
  // A width of 0 leaves the line width as it was.
  page.StyleGroupBox(&box, 0);
  EXPECT_EQ(box.LineWidth(), 2);

  box.resize(200, 80);
  // Column 0 at half height lies on the left frame line, away from the caption. Setting the alpha
  // bits makes the pixel comparable with qRgb, whose alpha is 255.
  auto leftEdge = [&] {
    QImage img(200, 80, QImage::Format_ARGB32);
    img.fill(Qt::black);
    box.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img.pixel(0, 50) | 0xFF000000u;
  };
  // Colour numbers keep red in the lowest byte: 0x009CEF is red 0xEF, green 0x9C, blue 0x00.
  EXPECT_EQ(leftEdge(), qRgb(0xEF, 0x9C, 0x00));
  box.setEnabled(false);
  EXPECT_EQ(leftEdge(), qRgb(0xA0, 0xA0, 0xA0));
}

}  // namespace
