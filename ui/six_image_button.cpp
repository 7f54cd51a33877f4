#include "ui/six_image_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/gdip_button.h"

namespace {
constexpr int kBlinkMs = 800;

}  // namespace

CGdipButtonEx::CGdipButtonEx(QWidget* parent) : QAbstractButton(parent) {
  setAttribute(Qt::WA_Hover, true);
  setMouseTracking(true);
  m_timers = std::make_unique<zeb::IdTimers>(this, [this](unsigned id) { OnTimer(id); });
}

CGdipButtonEx::~CGdipButtonEx() = default;

bool CGdipButtonEx::LoadImages(unsigned id0, unsigned id1, unsigned id2, unsigned id3, unsigned id4, unsigned id5,
                               const char* type) {
  const unsigned ids[6] = {id0, id1, id2, id3, id4, id5};
  for (int i = 0; i < 6; ++i) {
    if (m_faces[i].image) continue;
    if (!LoadImageFromResource(ids[i], type ? type : "PNG", &m_faces[i])) return false;
  }
  return true;
}

bool CGdipButtonEx::HasFace(int index) const { return index >= 0 && index < 6 && m_faces[index].image && !m_faces[index].image->isNull(); }

void CGdipButtonEx::SetImageIndex(int index) {
  m_imageIndex = index;
  update();
}

void CGdipButtonEx::SetBlinkState(int state, int blinkImageIndex) {
  m_blinkState = state;
  if (blinkImageIndex != 6) m_blinkImageIndex = blinkImageIndex;
  if (state == 2) {
    // A key blinks only while it is shown (showEvent starts the timer).
    if (isVisible()) m_timers->Set(IDT_BUTTON_BLINK, kBlinkMs);
    m_blinkPhase = true;
  } else {
    m_timers->Kill(IDT_BUTTON_BLINK);
  }
  update();
}

void CGdipButtonEx::SetCaption(const QString& text) { setText(text); }

void CGdipButtonEx::OnTimer(unsigned) {
  if (m_blinkState == 2) {
    m_blinkPhase = !m_blinkPhase;
    update();
  }
}

int CGdipButtonEx::ShownFace() const {
  const int face = (m_blinkState == 2 && m_blinkPhase) ? m_blinkImageIndex : m_imageIndex;
  return HasFace(face) ? face : -1;
}

void CGdipButtonEx::showEvent(QShowEvent* e) {
  if (m_blinkState == 2 && !m_timers->IsSet(IDT_BUTTON_BLINK)) m_timers->Set(IDT_BUTTON_BLINK, kBlinkMs);
  QAbstractButton::showEvent(e);
}

void CGdipButtonEx::hideEvent(QHideEvent* e) {
  m_timers->Kill(IDT_BUTTON_BLINK);
  QAbstractButton::hideEvent(e);
}

void CGdipButtonEx::enterEvent(QEnterEvent* e) {
  m_tracking = true;
  m_hovering = true;
  update();
  QAbstractButton::enterEvent(e);
}

void CGdipButtonEx::leaveEvent(QEvent* e) {
  m_tracking = false;
  m_hovering = false;
  update();
  QAbstractButton::leaveEvent(e);
}

// Moves are not handed to the standard handling, as with the PNG button: a held
// key keeps its pressed face when the pointer is dragged off it, and the release
// decides whether it was a click.
void CGdipButtonEx::mouseMoveEvent(QMouseEvent* e) {
  if (!m_hovering && !isDown() && rect().contains(e->position().toPoint())) {
    m_hovering = true;
    update();
  }
  e->accept();
}

// A double click is a second press.
void CGdipButtonEx::mouseDoubleClickEvent(QMouseEvent* e) { mousePressEvent(e); }

void CGdipButtonEx::paintEvent(QPaintEvent*) {
  const bool pressed = isDown();
  m_pressState = pressed ? Pressed : (m_hovering ? Hover : Normal);
  QPainter p(this);
  // Nothing is painted under the face: it goes straight onto what the key's area shows.
  const int face = ShownFace();
  if (face >= 0) {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& img = *m_faces[face].image;
    // Hover brightens the face (c' = 1.05 c + 0.05, alpha kept).
    p.drawImage(rect(), m_pressState == Hover ? CGdipButton::Brighten(img) : img, img.rect());
  }
  const QString caption = text();
  if (!caption.isEmpty()) {
    QRect r = rect();
    if (!pressed) r.translate(-1, -1);
    p.setPen(zeb::ToQColor(m_textColor));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, caption);
  }
}
