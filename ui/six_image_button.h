#pragma once
// CGdipButtonEx: a key of the on-screen copy of the control keyboard. It shows
// one of six PNG faces chosen by an index, can blink between its face and a
// second face every 800 ms, brightens under the mouse and draws its caption
// over the face. It notifies with clicked() only.
#include <QAbstractButton>
#include <QImage>
#include <memory>

#include "core/color.h"
#include "platform/messages.h"
#include "ui/image_utils.h"
#include "ui/kitctl_messages.h"

class CGdipButtonEx : public QAbstractButton {
  Q_OBJECT
 public:
  enum PressState { Normal = 0, Pressed = 1, Hover = 2 };

  explicit CGdipButtonEx(QWidget* parent = nullptr);
  ~CGdipButtonEx() override;

  bool LoadImages(unsigned id0, unsigned id1, unsigned id2, unsigned id3, unsigned id4, unsigned id5,
                  const char* type = "PNG");
  void SetImageIndex(int index);
  void SetBlinkState(int state, int blinkImageIndex);
  void SetCaption(const QString& text);

  // The face index a paint shows now (-1 when none would be drawn).
  int ShownFace() const;
  bool HasFace(int index) const;
  int ImageIndex() const { return m_imageIndex; }
  int BlinkState() const { return m_blinkState; }
  int BlinkImageIndex() const { return m_blinkImageIndex; }
  bool BlinkPhase() const { return m_blinkPhase; }
  bool IsHovering() const { return m_hovering; }
  int GetPressState() const { return m_pressState; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;

 private:
  void OnTimer(unsigned id);

  bool m_hovering = false;
  bool m_tracking = false;
  ImageHolder m_faces[6];
  int m_imageIndex = 0;
  int m_blinkState = 1;
  int m_blinkImageIndex = 0;
  int m_pressState = Normal;
  bool m_blinkPhase = false;
  zeb::ColorRef m_textColor = 0x141414;
  std::unique_ptr<zeb::IdTimers> m_timers;
};
