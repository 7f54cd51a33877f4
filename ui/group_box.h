#pragma once
// The group box of the dark pages: a rectangle outline with a gap in its top
// edge where the caption sits, in a line colour and width of its own. The
// interior is not filled. The window text (title()) is what the language file
// replaces; the drawn caption follows it on UpdateCaption.
#include <QFont>
#include <QGroupBox>
#include <QString>

#include "core/color.h"
#include "core/rect.h"

class CSxGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  // The caption alignment values of the button styles.
  static constexpr int BS_LEFT = 0x100, BS_RIGHT = 0x200, BS_CENTER = 0x300;
  // Defaults taken where the system colours would be.
  static constexpr zeb::ColorRef kShadow = 0xA0A0A0;
  static constexpr zeb::ColorRef kHighlight = 0xFFFFFF;
  // Height of the font a paint starts with, which places the top edge.
  static constexpr int kInitialFontHeight = 16;

  // A font description: height in tenths of a point.
  struct LogFont {
    int height = 80;
    int weight = 400;
    bool italic = false;
    QString face = QStringLiteral("MS Sans Serif");
  };

  // noCaption: the box shows an icon or a bitmap, never its caption.
  explicit CSxGroupBox(const QString& title = {}, QWidget* parent = nullptr, Qt::Alignment align = Qt::AlignLeft,
                       bool noCaption = false);
  ~CSxGroupBox() override;

  // Takes over the window text and the alignment (call again after changing them).
  void PreSubclassWindow();

  void SetBorderColors(zeb::ColorRef first, zeb::ColorRef second, bool redraw);
  void SetTextColor(zeb::ColorRef color, bool redraw);
  void SetLineWidth(int width, bool redraw);
  void SetCaptionFont(const LogFont* font);
  void SetCaption(const QString& caption, bool redraw);
  void UpdateCaption();

  QString Caption() const { return m_caption; }
  int Alignment() const { return m_alignment; }
  int LineWidth() const { return m_lineWidth; }
  zeb::ColorRef LineColor() const { return m_lineColor; }
  zeb::ColorRef SecondLineColor() const { return m_secondLineColor; }
  zeb::ColorRef CaptionColor() const { return m_captionColor; }
  const QFont& CaptionFont() const { return m_captionFont; }

  // Where the last paint put the top edge and the caption's gap (x1..x2).
  struct Geometry {
    int y = 0, x1 = 0, x2 = 0;
  };
  Geometry LastGeometry() const { return m_last; }
  // The gap for a caption of width w in a frame, by alignment and margin.
  static Geometry GapFor(const zeb::Rect& frame, int alignment, int margin, int w, int hs);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  zeb::ColorRef m_lineColor = kShadow;
  zeb::ColorRef m_secondLineColor = kHighlight;
  const zeb::ColorRef m_defaultLineColor = kShadow;
  const zeb::ColorRef m_defaultSecondLineColor = kHighlight;
  bool m_noCaption = false;
  int m_lineWidth = 1;
  zeb::ColorRef m_captionColor = 0;
  QFont m_captionFont;
  QString m_caption;
  int m_alignment = BS_LEFT;
  int m_margin = 8;
  Geometry m_last;
};

// Fills a font description: height in tenths of a point, weight, italic, face (at most 31 characters).
void InitLogFont(CSxGroupBox::LogFont* font, int height, int weight, bool italic, const QString& face);
// The font a description stands for.
QFont FontFromLogFont(const CSxGroupBox::LogFont& font);
