/*
 * Paints a group box as a line frame with a gap in the top edge where the caption stands, in place
 * of QGroupBox's own painting. It works from its own copies of the title and alignment, taken at
 * construction, so a later setTitle shows only after UpdateCaption. Each paint measures the
 * caption, lets GapFor place the gap, draws the frame round it and then the text.
 */
#include "ui/group_box.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/self_enabled.h"

void InitLogFont(CSxGroupBox::LogFont* font, int height, int weight, bool italic, const QString& face) {
  if (!font) return;
  *font = CSxGroupBox::LogFont{};
  font->height = height;
  font->weight = weight;
  font->italic = italic;
  // 31 characters are what a Windows LOGFONT holds beside its terminator.
  font->face = face.left(31);
}

QFont FontFromLogFont(const CSxGroupBox::LogFont& lf) {
  QFont f(lf.face);
  // Heights are tenths of a point: 90 gives 9 pt. Zero and negative heights count as 1, since Qt
  // rejects a size that is not positive.
  f.setPointSizeF(std::max(1, lf.height) / 10.0);
  // Weights 100..900 map onto Qt's 1..1000 scale.
  f.setWeight(QFont::Weight(std::clamp(lf.weight, 1, 1000)));
  f.setItalic(lf.italic);
  return f;
}

CSxGroupBox::CSxGroupBox(const QString& title, QWidget* parent, Qt::Alignment align, bool noCaption)
    : QGroupBox(title, parent), m_noCaption(noCaption) {
  setAlignment(align);
  SetCaptionFont(nullptr);
  // Must come after setAlignment, because it reads the alignment back.
  PreSubclassWindow();
}

CSxGroupBox::~CSxGroupBox() = default;

void CSxGroupBox::PreSubclassWindow() {
  m_caption = title();
  const Qt::Alignment h = alignment() & Qt::AlignHorizontal_Mask;
  if (h & Qt::AlignRight)
    m_alignment = BS_RIGHT;
  else if (h & Qt::AlignHCenter)
    m_alignment = BS_CENTER;
  else
    m_alignment = BS_LEFT;
}

void CSxGroupBox::SetBorderColors(zeb::ColorRef first, zeb::ColorRef second, bool redraw) {
  // Zero stands for the default colour, so pure black cannot be chosen here.
  m_lineColor = first ? first : m_defaultLineColor;
  m_secondLineColor = second ? second : m_defaultSecondLineColor;
  if (redraw) update();
}

void CSxGroupBox::SetTextColor(zeb::ColorRef color, bool redraw) {
  m_captionColor = color;
  if (redraw) update();
}

void CSxGroupBox::SetLineWidth(int width, bool redraw) {
  m_lineWidth = width;
  if (redraw) update();
}

void CSxGroupBox::SetCaptionFont(const LogFont* font) {
  // Asks for no repaint; the font shows at the next one.
  m_captionFont = FontFromLogFont(font ? *font : LogFont{});
}

void CSxGroupBox::SetCaption(const QString& caption, bool redraw) {
  m_caption = caption;
  if (redraw) repaint();
}

void CSxGroupBox::UpdateCaption() {
  m_caption = title();
  repaint();
}

// With hs 16 and a frame from 0, the line lies at y 7. A centred caption 60 wide in a frame of 200
// leaves the gap from 70 to 130. The centred case counts from x 0, so it needs a frame that starts
// there.
CSxGroupBox::Geometry CSxGroupBox::GapFor(const zeb::Rect& frame, int alignment, int margin, int w, int hs) {
  Geometry g;
  g.y = frame.top + hs / 2 - 1;
  if (alignment == BS_RIGHT) {
    g.x2 = frame.right - margin;
    g.x1 = g.x2 - w;
  } else if (alignment == BS_CENTER) {
    g.x1 = (frame.Width() - w) / 2;
    g.x2 = g.x1 + w;
  } else {
    g.x1 = frame.left + margin;
    g.x2 = g.x1 + w;
  }
  return g;
}

void CSxGroupBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const zeb::Rect frame{0, 0, width(), height()};
  // The blanks are measured with the caption and keep the line ends off its letters.
  const QString t = QStringLiteral(" %1 ").arg(m_caption);
  // The top edge is placed by the paint context's own font, the 16-pixel system font, not by
  // the window font the dialog gives its children: the frame sits at the same place whatever
  // font the page uses.
  const int hs = kInitialFontHeight;
  const QFontMetrics cm(m_captionFont);
  const int w = cm.horizontalAdvance(t), hc = cm.height();
  const Geometry g = GapFor(frame, m_alignment, m_margin, w, hs);
  m_last = g;

  QPen pen(zeb::ToQColor(zeb::IsSelfEnabled(this) ? m_lineColor : m_defaultLineColor));
  pen.setWidth(m_lineWidth);
  // The edges are separate lines; square caps extend them by half the pen width, which closes the
  // corners of a thick frame.
  pen.setCapStyle(Qt::SquareCap);
  p.setPen(pen);
  // Runs from the gap's left end down, along the bottom and up to its right end.
  p.drawLine(g.x1, g.y, frame.left, g.y);
  p.drawLine(frame.left, g.y, frame.left, frame.bottom);
  p.drawLine(frame.left, frame.bottom, frame.right, frame.bottom);
  p.drawLine(frame.right, frame.bottom, frame.right, g.y);
  p.drawLine(frame.right, g.y, g.x2, g.y);

  if (m_noCaption) return;
  p.setFont(m_captionFont);
  // Centres the text on the top line: a height of 14 at y 7 starts at 0.
  const QRect box(g.x1, g.y - hc / 2, w, hc);
  if (zeb::IsSelfEnabled(this)) {
    p.setPen(zeb::ToQColor(m_captionColor));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, t);
  } else {
    // Embossed: a light copy one pixel right and down, the shadow colour on top.
    p.setPen(zeb::ToQColor(kHighlight));
    p.drawText(box.translated(1, 1), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, t);
    p.setPen(zeb::ToQColor(kShadow));
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, t);
  }
}
