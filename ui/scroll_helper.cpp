#include "ui/scroll_helper.h"
#include "ui/dialog_seams.h"
#include "ui/modal_loops.h"

#include <QScrollBar>
#include <QShowEvent>
#include <algorithm>

namespace {
constexpr int kLineStep = 60;
}

ScrollHelper::ScrollHelper() = default;

ScrollHelper::~ScrollHelper() { DetachWnd(); }

void ScrollHelper::AttachWnd(QWidget* wnd) {
  DetachWnd();
  m_wnd = wnd;
  if (!wnd) return;
  for (int bar : {SB_HORZ, SB_VERT}) {
    auto* sb = new QScrollBar(bar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, wnd);
    sb->setObjectName(bar == SB_HORZ ? "zebHScroll" : "zebVScroll");
    sb->setRange(0, 0);
    sb->hide();
    QObject::connect(sb, &QAbstractSlider::actionTriggered, sb, [this, bar](int action) { OnBarAction(bar, action); });
    m_bars[bar] = sb;
  }
}

void ScrollHelper::DetachWnd() {
  for (auto& b : m_bars) {
    delete b.data();
    b = nullptr;
  }
  m_wnd = nullptr;
}

QScrollBar* ScrollHelper::WindowBar(int bar) const { return m_wnd ? m_bars[bar].data() : nullptr; }

void ScrollHelper::SetDisplaySize(int cx, int cy) {
  m_displaySize = QSize(cx, cy);
  if (m_wnd) UpdateScrollInfo();
}

void ScrollHelper::SetBarPos(int bar, int pos) {
  if (QScrollBar* sb = m_bars[bar]) {
    if (m_inAction) sb->setSliderPosition(pos);
    else sb->setValue(pos);
  }
}

void ScrollHelper::ScrollAxisBy(int bar, int d) {
  if (!m_wnd) return;
  const bool h = bar == SB_HORZ;
  int& p = h ? m_scrollPos.rwidth() : m_scrollPos.rheight();
  const int D = h ? m_displaySize.width() : m_displaySize.height();
  const int P = h ? m_pageSize.width() : m_pageSize.height();
  // Content that fits (page 0) does not scroll; otherwise the position stays
  // within 0..D - P, so the page never runs past the content's end.
  if (P <= 0) return;
  const int last = std::max(0, D - P);
  const int dd = std::clamp(p + d, 0, last) - p;
  if (dd == 0) return;
  p += dd;
  SetBarPos(bar, p);
  if (h) ScrollContent(-dd, 0);
  else ScrollContent(0, -dd);
}

void ScrollHelper::ScrollHorzBy(int dx) { ScrollAxisBy(SB_HORZ, dx); }
void ScrollHelper::ScrollVertBy(int dy) { ScrollAxisBy(SB_VERT, dy); }

void ScrollHelper::ScrollToOrigin(bool horizontal, bool vertical) {
  if (!m_wnd) return;
  if (horizontal && m_displaySize.width() > 0 && m_pageSize.width() > 0 && m_scrollPos.width() > 0) {
    const int old = m_scrollPos.width();
    m_scrollPos.setWidth(0);
    SetBarPos(SB_HORZ, 0);
    ScrollContent(old, 0);
  }
  if (vertical && m_displaySize.height() > 0 && m_pageSize.height() > 0 && m_scrollPos.height() > 0) {
    const int old = m_scrollPos.height();
    m_scrollPos.setHeight(0);
    SetBarPos(SB_VERT, 0);
    ScrollContent(0, old);
  }
  PlaceBars();
}

int ScrollHelper::GetScrollTrackPos(int bar, QScrollBar* scrollBar) const {
  QScrollBar* sb = scrollBar ? scrollBar : m_bars[bar].data();
  return sb ? sb->sliderPosition() : 0;
}

void ScrollHelper::OnHScroll(unsigned code, unsigned, QScrollBar* bar) { OnScroll(SB_HORZ, code, bar); }
void ScrollHelper::OnVScroll(unsigned code, unsigned, QScrollBar* bar) { OnScroll(SB_VERT, code, bar); }

// The scroll code as a delta on one axis: a line is 60 pixels, a page the page
// size, the thumb its track position; the ends and the end of a scroll are ignored.
void ScrollHelper::OnScroll(int bar, unsigned code, QScrollBar* scrollBar) {
  if (!m_wnd) return;
  const bool h = bar == SB_HORZ;
  const int page = h ? m_pageSize.width() : m_pageSize.height();
  const int pos = h ? m_scrollPos.width() : m_scrollPos.height();
  int d;
  switch (code) {
    case SB_LINEUP: d = -kLineStep; break;
    case SB_LINEDOWN: d = kLineStep; break;
    case SB_PAGEUP: d = -page; break;
    case SB_PAGEDOWN: d = page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: d = GetScrollTrackPos(bar, scrollBar) - pos; break;
    default: return;
  }
  ScrollAxisBy(bar, d);
}

// A click or drag on one of the window's bars, turned into the scroll code the
// handlers above take. The bar's own step is replaced by the position we keep.
void ScrollHelper::OnBarAction(int bar, int action) {
  unsigned code;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: code = SB_ENDSCROLL; break;
  }
  m_inAction = true;
  if (bar == SB_HORZ) OnHScroll(code, 0, m_bars[bar]);
  else OnVScroll(code, 0, m_bars[bar]);
  m_inAction = false;
  if (QScrollBar* sb = m_bars[bar]) sb->setSliderPosition(bar == SB_HORZ ? m_scrollPos.width() : m_scrollPos.height());
}

void ScrollHelper::FullClientRect(QWidget* wnd, zeb::Rect* rect) {
  // The bars are children laid over the content, so the whole widget is the room.
  *rect = zeb::Rect{0, 0, wnd->width(), wnd->height()};
}

void ScrollHelper::UpdateScrollBar(int bar, int W, int D, int& P, int& p, int& delta) {
  QScrollBar* sb = m_bars[bar];
  const int barPos = sb ? sb->value() : p;
  int maxRange;
  if (W < D) {
    maxRange = D - 1;
    if (P > 0 && p > 0) p = int(double(p) * W / P);
    P = W;
    p = std::min(p, D - W - 1);
    delta = barPos - p;
  } else {
    P = 0;
    p = 0;
    maxRange = 0;
    delta = barPos;
  }
  if (sb) {
    // A QScrollBar's range runs to the last position the page can start at.
    sb->setPageStep(std::max(P, 1));
    sb->setSingleStep(kLineStep);
    sb->setRange(0, std::max(0, maxRange + 1 - std::max(P, 0)));
    sb->setValue(p);
    sb->setVisible(maxRange > 0);
  }
}

void ScrollHelper::UpdateScrollInfo() {
  if (!m_wnd) return;
  zeb::Rect rc;
  FullClientRect(m_wnd, &rc);
  int dx = 0, dy = 0;
  UpdateScrollBar(SB_HORZ, rc.Width(), m_displaySize.width(), m_pageSize.rwidth(), m_scrollPos.rwidth(), dx);
  UpdateScrollBar(SB_VERT, rc.Height(), m_displaySize.height(), m_pageSize.rheight(), m_scrollPos.rheight(), dy);
  if (dx != 0 || dy != 0) ScrollContent(dx, dy);
  PlaceBars();
}

void ScrollHelper::ScrollContent(int dx, int dy) {
  if (m_wnd->isVisible()) {
    m_wnd->scroll(dx, dy);
  } else {
    // A hidden window is not scrolled by Qt; its children are moved all the same.
    for (QObject* o : m_wnd->children()) {
      auto* w = qobject_cast<QWidget*>(o);
      if (w && !w->isWindow() && w != m_bars[SB_HORZ] && w != m_bars[SB_VERT]) w->move(w->pos() + QPoint(dx, dy));
    }
  }
  PlaceBars();
}

void ScrollHelper::PlaceBars() {
  if (!m_wnd) return;
  const int w = m_wnd->width(), h = m_wnd->height();
  if (QScrollBar* hb = m_bars[SB_HORZ]) {
    const int bh = hb->sizeHint().height();
    hb->setGeometry(0, h - bh, w, bh);
    hb->raise();
  }
  if (QScrollBar* vb = m_bars[SB_VERT]) {
    const int bw = vb->sizeHint().width();
    vb->setGeometry(w - bw, 0, bw, h);
    vb->raise();
  }
}

// --- CTopColorDialog ---------------------------------------------------------

CTopColorDialog::CTopColorDialog(zeb::ColorRef initial, unsigned flags, QWidget* parent) : QColorDialog(parent) {
  setOption(QColorDialog::DontUseNativeDialog, true);
  // The program's dark look, as its file dialogs have it.
  setPalette(zeb::FileDialogPalette());
  setAutoFillBackground(true);
  m_cc.Flags = flags;
  m_cc.rgbResult = initial;
}

CTopColorDialog::~CTopColorDialog() = default;

bool CTopColorDialog::OnInitDialog() {
  // Above all windows that are not topmost themselves; position and size stay the system's.
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  if (m_cc.Flags & CC_RGBINIT) setCurrentColor(zeb::ToQColor(m_cc.rgbResult));
  return true;
}

void CTopColorDialog::showEvent(QShowEvent* e) {
  QColorDialog::showEvent(e);
  raise();
}

int CTopColorDialog::DoModal() {
  if (zeb::ModalLoopsEnded()) return IDCANCEL;
  OnInitDialog();
  const int r = exec();
  if (r != QDialog::Accepted || zeb::ModalLoopsEnded()) return IDCANCEL;
  m_cc.rgbResult = zeb::FromQColor(selectedColor());
  return IDOK;
}
