#pragma once
// oBitmapSlider: the program's slider. A channel image and a thumb image from
// PNG resources, an integer range and position, dragged with the mouse or
// moved with keys; every move goes to the bound oSliderEdit, which shows,
// commits and announces the value.
#include <QImage>
#include <QWidget>

#include "core/color.h"

class oSliderEdit;

class oBitmapSlider : public QWidget {
  Q_OBJECT
 public:
  explicit oBitmapSlider(QWidget* parent = nullptr);
  ~oBitmapSlider() override;

  bool SetChannelImages(unsigned id, unsigned activeId, const char* type = "PNG");
  bool SetThumbImages(unsigned id, unsigned activeId, const char* type = "PNG");
  void SetBkColor(zeb::ColorRef color);
  void SetRange(int a, int b);
  void SetPos(int p);
  void EnableSlider(bool enable);
  void SetVertical(bool vertical) { m_vertical = vertical; }
  void SetDragNotify(bool notify) { m_dragNotify = notify; }
  void SetBuddyEdit(oSliderEdit* edit) { m_edit = edit; }

  int GetPos() const { return m_pos; }
  int GetRangeMin() const { return m_min; }
  int GetRangeMax() const { return m_max; }
  int GetPage() const { return m_page; }
  bool IsSliderEnabled() const { return m_enabled; }
  bool IsDragging() const { return m_dragging; }

  // The thumb's centre along the axis for a position, and back.
  int PosToPixel(int pos) const;
  int PixelToPos(int centre) const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void MoveTo(int axisCoord);
  void DrawImages(QPainter& p);
  void FitWindow();

  oSliderEdit* m_edit = nullptr;
  int m_channelW = 0, m_channelH = 0;
  int m_thumbW = 0, m_thumbH = 0;
  int m_marginL = 0, m_marginR = 0, m_marginT = 0, m_marginB = 0;
  int m_grab = 0;
  bool m_channelActive = false;
  bool m_thumbActive = false;
  bool m_thumbLoaded = false;
  bool m_channelLoaded = false;
  bool m_dragging = false;
  QImage m_channel, m_thumb, m_channelAct, m_thumbAct;
  zeb::ColorRef m_bk = 0;
  bool m_enabled = true;
  bool m_vertical = false;
  bool m_imagesLoaded = false;
  bool m_dragNotify = true;
  int m_max = 100;
  int m_min = 0;
  int m_page = 20;
  int m_pos = 0;
};
