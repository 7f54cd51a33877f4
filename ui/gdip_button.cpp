/*
 * Draws an image button whose look follows from a few flags. Loading a face only notes its
 * resource; the first paint or size query decodes it and fetches its hover and grey versions from
 * a cache shared by all buttons. The mouse handlers and setters change flags and ask for a
 * repaint, and paintEvent turns the flags into one draw state, draws the face for it and puts the
 * caption on top. The check value changes on the press, while the checked look follows only once
 * the button is up again.
 */
#include "ui/gdip_button.h"

#include <QEnterEvent>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

#include "core/text/language.h"
#include "resources/resources.h"
#include "ui/resource_cache.h"

namespace {

constexpr int kTooltipAutomaticDelayMs = 500;
constexpr int kTooltipShowMs = 10 * kTooltipAutomaticDelayMs;

// The colour matrices per channel value, worked out once: the products are
// those of the per-pixel formula, so the faces come out the same to the bit.
struct MatrixTables {
  // The grey shares stay unrounded, so rounding happens once, after the three are added.
  double r[256], g[256], b[256];  // grey: 0.3 r, 0.59 g, 0.11 b
  int brighter[256];              // hover: 1.05 v + 0.05
};

// Rounds to the nearest value and clamps. Brightening 100 gives 105 + 12.75 = 117.75, so 118; 255
// would give 280.5 and stays at 255.
int To8(double v) { return std::clamp(int(v * 255.0 + 0.5), 0, 255); }

const MatrixTables& Tables() {
  static const MatrixTables t = [] {
    MatrixTables m;
    for (int i = 0; i < 256; ++i) {
      const double v = i / 255.0;
      m.r[i] = 0.3 * v;
      m.g[i] = 0.59 * v;
      m.b[i] = 0.11 * v;
      m.brighter[i] = To8(1.05 * v + 0.05);
    }
    return m;
  }();
  return t;
}

QImage ApplyMatrix(const QImage& src, bool grey) {
  if (src.isNull()) return {};
  const MatrixTables& t = Tables();
  // ARGB32 keeps colour unmultiplied by alpha, so the channels can be changed while alpha is
  // copied as it is. It also fixes the four-byte pixel that the QRgb cast below relies on. The
  // source image is not altered, because scanLine detaches shared pixels.
  QImage img = src.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const QRgb c = line[x];
      if (grey) {
        const int v = To8(t.r[qRed(c)] + t.g[qGreen(c)] + t.b[qBlue(c)]);
        line[x] = qRgba(v, v, v, qAlpha(c));
      } else {
        line[x] = qRgba(t.brighter[qRed(c)], t.brighter[qGreen(c)], t.brighter[qBlue(c)], qAlpha(c));
      }
    }
  }
  return img;
}

// The hover and greyed faces of a compiled-in image, made once per image and
// shared by every button showing it (a page bar has 24 buttons on two faces).
struct Shades {
  QImage hover, grey;
};

// The type and id are the key, so src must be the image they name; it is read only when the shades
// have to be made. The result is returned by value, and since QImage shares its pixels by
// reference count, a button's copies stay valid independently of the cache.
Shades ShadesOf(std::string_view type, unsigned id, const QImage& src) {
  static zeb::ResourceCache<Shades> cache(32 * 1024 * 1024);
  return cache.Get(
      type, id, [&] { return Shades{ApplyMatrix(src, false), ApplyMatrix(src, true)}; },
      [](const Shades& s) { return s.hover.sizeInBytes() + s.grey.sizeInBytes(); });
}

}  // namespace

CGdipButton::CGdipButton(QWidget* parent) : QAbstractButton(parent) {
  // Hover is kept in m_bHovering by the enter, move and leave handlers. Tracking is needed so that
  // moves arrive with no button held.
  setAttribute(Qt::WA_Hover, false);
  setMouseTracking(true);
}

CGdipButton::~CGdipButton() = default;

bool CGdipButton::Create(const QString& caption, const zeb::Rect& rect, QWidget* parent, int id) {
  setParent(parent);
  setText(caption);
  setGeometry(rect.ToQRect());
  SetDlgCtrlID(id);
  // setParent hides a widget, so it has to be shown again after it.
  show();
  return true;
}

void CGdipButton::SetDlgCtrlID(int id) {
  m_id = id;
  setProperty(zeb::kControlIdProperty, id);
}

QImage CGdipButton::Brighten(const QImage& src) { return ApplyMatrix(src, false); }
QImage CGdipButton::Grey(const QImage& src) { return ApplyMatrix(src, true); }

bool CGdipButton::LoadNormalImage(unsigned id, std::string_view type) { return NameFace(0, id, type); }

bool CGdipButton::LoadCheckedImage(unsigned id, std::string_view type) { return NameFace(1, id, type); }

// The result says only that the resource exists, not that it can be decoded. Naming a face again
// marks it pending, so the new image replaces the old one at the next paint.
bool CGdipButton::NameFace(int which, unsigned id, std::string_view type) {
  m_faceSource[which] = {id, std::string(type), true};
  update();
  return QFile::exists(zeb::res::Path(type, int(id)));
}

void CGdipButton::DecodeFace(int which) {
  FaceSource& source = m_faceSource[which];
  // Cleared before loading, so a face that fails to load is not tried again on every paint. Its
  // shades are then emptied too.
  source.pending = false;
  std::unique_ptr<CGdiPlusBitmapResource>& face = which == 0 ? m_pNormalImage : m_pCheckedImage;
  if (!face) face = std::make_unique<CGdiPlusBitmapResource>();
  const bool ok = face->LoadFromResource(source.id, source.type);
  const Shades shades = ok ? ShadesOf(source.type, source.id, *face->bitmap()) : Shades{};
  m_hover[which] = shades.hover;
  m_grey[which] = shades.grey;
}

void CGdipButton::DecodePendingFaces() const {
  // Decoding fills the face caches; what the button shows does not change.
  auto* self = const_cast<CGdipButton*>(this);
  for (int which : {0, 1})
    if (m_faceSource[which].pending) self->DecodeFace(which);
}

void CGdipButton::SetEnabled(bool enable) {
  // Painting goes by m_bDisabled, Qt's input handling by its own enabled state; this method sets
  // both together.
  m_bDisabled = !enable;
  setEnabled(enable);
  update();
}

void CGdipButton::SetChecked(int state) {
  m_nCheck = state;
  update();
}

void CGdipButton::SetTextColor(zeb::ColorRef color) {
  m_crText = color;
  update();
}

void CGdipButton::SetCaption(QString text) { setText(text); }

void CGdipButton::SetTooltip(QString text, bool activate) {
  if (text.isEmpty()) return;
  m_tooltipText = text;
  m_tooltipActive = activate;
}

void CGdipButton::DestroyTooltipControl() {
  // QToolTip has one tip for the whole application, so it is hidden only when this button has
  // marked its own as active.
  if (m_tooltipActive) QToolTip::hideText();
  m_tooltipActive = false;
}

QSize CGdipButton::sizeHint() const {
  DecodePendingFaces();
  if (m_pNormalImage && m_pNormalImage->bitmap()) return m_pNormalImage->bitmap()->size();
  return {80, 30};
}

// Null means that no face is drawn. The checked states do not fall back to the normal face, and a
// shade is given only if its base face is there. The disabled state asks m_nCheck rather than
// m_bDrawChecked, because paintEvent returns for a disabled button before it refreshes the latter.
const QImage* CGdipButton::FaceFor(int state) const {
  DecodePendingFaces();
  const CGdiPlusBitmapResource* normal = m_pNormalImage.get();
  const CGdiPlusBitmapResource* checked = m_pCheckedImage.get();
  auto bmp = [](const CGdiPlusBitmapResource* r) -> const QImage* { return r ? r->bitmap() : nullptr; };
  auto valid = [](const QImage& i) -> const QImage* { return i.isNull() ? nullptr : &i; };
  switch (state) {
    case kNormal:
    case kPressed: return bmp(normal);
    case kHover: return bmp(normal) ? valid(m_hover[0]) : nullptr;
    case kChecked:
    case kCheckedPressed: return bmp(checked);
    case kCheckedHover: return bmp(checked) ? valid(m_hover[1]) : nullptr;
    case kDisabled:
      if (m_nCheck != 0) return bmp(checked) ? valid(m_grey[1]) : nullptr;
      return bmp(normal) ? valid(m_grey[0]) : nullptr;
  }
  return nullptr;
}

void CGdipButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QString caption = text();
  const QRect textRect = rect();
  const bool pressed = isDown();
  if (m_bDisabled) {
    m_nDrawState = kDisabled;
    DrawStateImage(&p);
    DrawCaption(&p, caption, textRect, pressed);
    return;
  }
  // m_bDrawChecked is not refreshed while the button is down. An unchecked toggle therefore shows
  // kPressed although the press has already set m_nCheck to 1, and turns to kCheckedHover when
  // released under the pointer.
  if (pressed) {
    m_nDrawState = m_bDrawChecked ? kCheckedPressed : kPressed;
  } else {
    if (m_bRadio) m_bDrawChecked = m_nCheck != 0;
    if (m_bToggle) m_bDrawChecked = m_nCheck != 0;
    if (m_bHovering)
      m_nDrawState = m_bDrawChecked ? kCheckedHover : kHover;
    else
      m_nDrawState = m_bDrawChecked ? kChecked : kNormal;
  }
  DrawStateImage(&p);
  if (!caption.isEmpty()) DrawCaption(&p, caption, textRect, pressed);
}

void CGdipButton::DrawStateImage(QPainter* p) {
  m_lastClient = zeb::Rect::FromQRect(rect());
  // What lies under the button shows through: the parent paints it, the face is drawn over.
  const QImage* face = FaceFor(m_nDrawState);
  if (!face || face->isNull()) return;
  p->save();
  p->setRenderHint(QPainter::SmoothPixmapTransform);
  p->drawImage(QRect(0, 0, width(), height()), *face, face->rect());
  p->restore();
}

void CGdipButton::DrawCaption(QPainter* p, const QString& text, QRect rect, bool pressed) {
  // The raised caption sits one pixel up and left, so pressing seems to push it in.
  if (!pressed) rect.translate(-1, -1);
  const QRect bounds = rect;
  p->setFont(font());
  const int flags = Qt::TextWordWrap | Qt::AlignHCenter;
  // Measured with wrapping at the button's width. Only the size is used by the three known
  // alignments, which place the box themselves: in a height of 30, a centred text 14 high starts 8
  // below the top of the bounds. An unknown alignment keeps the measured box at the top.
  const QRect measured = p->fontMetrics().boundingRect(rect, flags | Qt::AlignTop, text);
  const int w = measured.width(), h = measured.height();
  QRect r = measured;
  const int left = bounds.left() + (bounds.width() - w) / 2;
  switch (m_nTextAlign) {
    case kAlignTop: r = QRect(left, bounds.top() + 2, w, h); break;
    case kAlignCenter: r = QRect(left, bounds.top() + (bounds.height() - h) / 2, w, h); break;
    case kAlignBottom: r = QRect(left, bounds.top() + bounds.height() - 2 - h, w, h); break;
    default: break;
  }
  m_lastCaption = zeb::Rect::FromQRect(r);
  if (m_bDisabled) {
    p->setPen(zeb::ToQColor(kDisabledShadow));
    p->drawText(r.translated(1, 1), flags, text);
    p->setPen(zeb::ToQColor(kDisabledText));
    p->drawText(r, flags, text);
  } else {
    p->setPen(zeb::ToQColor(m_crText));
    p->drawText(r, flags, text);
  }
}

void CGdipButton::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    // Done on the press, so a clicked() handler, which runs at the release, already reads the new
    // value from IsChecked. With both modes on, radio has the last word and the value stays 1.
    if (m_bToggle) m_nCheck = m_nCheck == 0 ? 1 : 0;
    if (m_bRadio) m_nCheck = 1;
  }
  QAbstractButton::mousePressEvent(e);
}

void CGdipButton::mouseMoveEvent(QMouseEvent* e) {
  // Moves are not handed to the standard handling: a held button keeps its pressed face
  // when the mouse leaves it; the release decides whether it was a click.
  if (!m_bHovering && rect().contains(e->position().toPoint()) && !isDown()) OnMouseHover();
  e->accept();
}

void CGdipButton::enterEvent(QEnterEvent*) { OnMouseHover(); }

void CGdipButton::OnMouseHover() {
  m_bHovering = true;
  update();
  DestroyTooltipControl();
  if (!m_tooltipText.isEmpty()) {
    m_tooltipActive = true;
    // Shown at once; it stays as long as a system tip whose delays follow a
    // 500 ms automatic delay stays up (ten times that), or until the pointer leaves.
    QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), m_tooltipText, this, rect(), kTooltipShowMs);
  }
}

void CGdipButton::leaveEvent(QEvent*) {
  m_bHovering = false;
  update();
}

void CGdipButton::changeEvent(QEvent* e) {
  if (e->type() == QEvent::EnabledChange) update();
  QAbstractButton::changeEvent(e);
}
