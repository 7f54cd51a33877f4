#pragma once
// CDlgBase: the label overlay of a layer box with a live view. A frameless
// native child window of the canvas that floats over the box's live picture:
// two lines of the box's label in magenta, a dashed grey outline while the layer
// is not the active one, blinking red corner marks while it is.
//
// There are no colour keys on X and no compositor in CI, so the overlay paints
// off-screen starting from black and, after each paint, keeps only its non-black
// pixels as its window shape (setMask): black is transparent, as with the colour
// key the layout was made for.
#include <QFont>
#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

#include "platform/messages.h"

class CDlgBase : public QWidget {
  Q_OBJECT
 public:
  explicit CDlgBase(QWidget* parent = nullptr);
  ~CDlgBase() override;

  // Splits the label at its first '_' (no '_': two empty lines). Does not repaint.
  void SetName(const QString& label);
  // Active starts the 500 ms blink with the corner marks on; inactive stops it. Does not repaint.
  void SetActive(bool active);
  // Pixels hidden by the hosting page at the right and bottom edges; repaints.
  void SetClip(int right, int bottom);

  bool IsActive() const { return m_active; }
  bool BlinkOn() const { return m_blink; }
  int RightClip() const { return m_rightClip; }
  int BottomClip() const { return m_bottomClip; }
  const QString& FirstLine() const { return m_first; }
  const QString& SecondLine() const { return m_second; }

  // The picture of one paint at the window's current size (black = transparent).
  QImage Render() const;
  // The window shape that picture gives: its non-black pixels.
  static QRegion ShapeOf(const QImage& picture);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void OnTimer(unsigned id);

 private:
  QString m_first;
  QString m_second;
  QFont m_firstFont;
  QFont m_secondFont;
  bool m_active = false;
  bool m_blink = false;
  int m_rightClip = 0;
  int m_bottomClip = 0;
  zeb::IdTimers m_timers;
  QRegion m_shape;
  bool m_shapeSet = false;
};
