#include "ui/six_image_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "resources/resources.h"

namespace {
constexpr int kBlinkMs = 800;

// Hover brightening: every channel c' = 1.05 c + 0.05 (0..1 scale), alpha kept.
QImage Brightened(const QImage& src) {
  QImage img = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = line[x];
      auto up = [](int v) { return std::min(255, int(v * 1.05 + 0.05 * 255 + 0.5)); };
      line[x] = qRgba(up(qRed(c)), up(qGreen(c)), up(qBlue(c)), qAlpha(c));
    }
  }
  return img;
}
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
    if (!m_faces[i].isNull()) continue;
    const QByteArray bytes = zeb::res::Bytes(type ? type : "PNG", int(ids[i]));
    QImage img;
    if (bytes.isEmpty() || !img.loadFromData(bytes)) return false;
    m_faces[i] = img;
  }
  return true;
}

bool CGdipButtonEx::HasFace(int index) const { return index >= 0 && index < 6 && !m_faces[index].isNull(); }

void CGdipButtonEx::SetImageIndex(int index) {
  m_imageIndex = index;
  update();
}

void CGdipButtonEx::SetBlinkState(int state, int blinkImageIndex) {
  m_blinkState = state;
  if (blinkImageIndex != 6) m_blinkImageIndex = blinkImageIndex;
  if (state == 2) {
    m_timers->Set(IDT_BUTTON_BLINK, kBlinkMs);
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
    const QImage& img = m_faces[face];
    p.drawImage(rect(), m_pressState == Hover ? Brightened(img) : img, img.rect());
  }
  const QString caption = text();
  if (!caption.isEmpty()) {
    QRect r = rect();
    if (!pressed) r.translate(-1, -1);
    p.setPen(zeb::ToQColor(m_textColor));
    p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, caption);
  }
}
