/*
 * Runs a frameless dialog that paints its own title bar and inner panel and does its own moving,
 * sizing and closing. Create, DoModal and showEvent all go through EnsureInitialised, which sets
 * palette and fonts once; the title buttons are a separate step, CreateTitleButtons. A left press
 * is classified by OnNcHitTest and handed to OnNcLButtonDown, whose drag state the move and
 * release handlers share. Each resize puts the title buttons back in place and repaints the strips
 * along the edges that changed. Keys pass PreTranslateMessage before QDialog sees them, so Enter
 * and Escape never end the dialog through Qt's defaults.
 */
#include "ui/mbase_dialog.h"
#include "ui/modal_loops.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "core/text/language.h"
#include "platform/monitors.h"
#include "ui/font_size.h"
#include "ui/gdip_button.h"
#include "ui/messages_ids.h"

// Only the title icon is loaded here, and an id of 0 means none. Palette and final fonts wait for
// EnsureInitialised.
MBaseDialog::MBaseDialog(unsigned idd, QWidget* parent, int spare, unsigned closeImageId, bool closePostsWmClose,
                         unsigned titleIconId, bool notifyParent, bool hasMaximize, unsigned maximizeImageId,
                         unsigned restoreImageId)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_spare(spare),
      m_closeImageId(closeImageId),
      m_maximizeImageId(maximizeImageId),
      m_restoreImageId(restoreImageId),
      m_titleIconId(titleIconId),
      m_idd(idd),
      m_closePostsWmClose(closePostsWmClose),
      m_notifyParent(notifyParent),
      m_hasMaximize(hasMaximize) {
  if (m_titleIconId != 0) LoadImageFromResource(m_titleIconId, "PNG", &m_titleIcon);
  // A stand-by description of 8 pt, replaced when CreateFonts fills m_groupFont.
  m_groupFont.height = 80;
  m_groupFont.weight = 400;
  m_groupFont.face = QStringLiteral("MS Sans Serif");
  setProperty(zeb::kDialogIdProperty, idd);
}

MBaseDialog::~MBaseDialog() {
  m_titleIcon.Free();
  m_closeButton.reset();
  m_maxButton.reset();
}

// The flag is set before the call, so an OnInitDialog that shows the dialog or calls Create comes
// back here and returns at once instead of recursing.
void MBaseDialog::EnsureInitialised() {
  if (m_initialised) return;
  m_initialised = true;
  OnInitDialog();
}

bool MBaseDialog::Create() {
  EnsureInitialised();
  return true;
}

// The end of the program is tested twice: before the loop, so that none starts, and after it,
// because a loop broken off by the shutdown may return any code. Callers see IDCANCEL in both
// cases.
int MBaseDialog::DoModal() {
  // Once the program is asked to end, no dialog waits for an answer.
  if (zeb::ModalLoopsEnded()) return IDCANCEL;
  EnsureInitialised();
  const int code = exec();
  return zeb::ModalLoopsEnded() ? IDCANCEL : code;
}

// The palette is set on the dialog alone; Qt hands it down to child widgets that set no colours of
// their own. EnsureInitialised does not look at the result.
bool MBaseDialog::OnInitDialog() {
  // Edit controls on the edit grey in orange, static texts in light grey.
  QPalette pal = palette();
  pal.setColor(QPalette::Window, zeb::ToQColor(zeb::theme::kClient));
  pal.setColor(QPalette::Base, zeb::ToQColor(zeb::theme::kEditBack));
  pal.setColor(QPalette::Text, zeb::ToQColor(zeb::theme::kOrange));
  pal.setColor(QPalette::WindowText, zeb::ToQColor(zeb::theme::kLightText));
  pal.setColor(QPalette::ButtonText, zeb::ToQColor(zeb::theme::kLightText));
  setPalette(pal);
  CreateFonts();
  return true;
}

// The step lies exactly at 1920: a width of 1919 still gets the small set, and so does 0, the
// answer when no screen is known. The last number is in tenths of a point, so 100 is 10 pt.
MBaseDialog::FontHeights MBaseDialog::FontHeightsForScreenWidth(int width) {
  if (width < 1920) return {18, 15, 100};
  return {25, 20, 150};
}

// Monitors named by the environment win over the real screen, and the first of them counts as the
// primary one.
int MBaseDialog::PrimaryScreenWidth() {
  if (const auto env = zeb::MonitorsFromEnvironment(); env && !env->empty())
    return env->front().right - env->front().left;
  const QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

// Title and child fonts are given as cell heights and converted to pixel sizes; the group box font
// stays a description in tenths of a point, for StyleGroupBox to pass on.
void MBaseDialog::CreateFonts() {
  const FontHeights h = FontHeightsForScreenWidth(PrimaryScreenWidth());
  for (auto [font, cell] : {std::pair{&m_titleFont, h.title}, std::pair{&m_childFont, h.child}}) {
    *font = QFont(QStringLiteral("Arial"));
    font->setStyleHint(QFont::SansSerif);
    font->setPixelSize(zeb::PixelSizeForCellHeight(cell));
    font->setWeight(QFont::Medium);
  }
  InitLogFont(&m_groupFont, h.groupTenthsPt, 500, false, QStringLiteral("Arial"));
}

void MBaseDialog::FillBackground(QPainter* dc, bool belowTitle) {
  // The title bar ends at kTitleHeight + 2, so a panel below it leaves two rows of client colour
  // between them.
  const zeb::Rect r{4, belowTitle ? kTitleHeight + 4 : 4, width() - 4, height() - 4};
  if (!r.IsEmpty()) dc->fillRect(r.ToQRect(), zeb::ToQColor(zeb::theme::kInnerPanel));
}

void MBaseDialog::DrawClientBackground(QPainter* dc) { dc->fillRect(rect(), zeb::ToQColor(zeb::theme::kClient)); }

// align is 0 for left, 1 for centred and 2 for right. Any other value paints the bar without text
// and empties m_lastTitleText, which otherwise holds the box of the text just drawn.
void MBaseDialog::DrawTitleBar(QPainter* dc, const QString& title, int align) {
  zeb::Rect r{2, 2, width() - 2, height() - 2};
  r.bottom = r.top + kTitleHeight;
  dc->save();
  dc->setFont(m_titleFont);
  const QFontMetrics fm(m_titleFont);
  const int tw = fm.horizontalAdvance(title), th = fm.height();
  dc->fillRect(r.ToQRect(), zeb::ToQColor(zeb::theme::kTitleBar));
  dc->setPen(zeb::ToQColor(zeb::theme::kTitleUnderline));
  dc->drawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1);
  const int y = r.top + r.Height() / 2 - th / 2;
  int x = 0;
  bool draw = true;
  switch (align) {
    case 0: x = r.left + 28; break;
    case 1: x = r.left + r.Width() / 2 - tw / 2; break;
    // The text ends where the leftmost button begins. In a window 400 wide r.right is 398 and the
    // close button starts at 376: the margin is 22 and the text ends at 376. With a maximise
    // button the margin is 54 and it ends at 344.
    case 2: {
      zeb::Rect close;
      GetCloseButtonRect(&close);
      int margin = 28;
      if (m_maxButton)
        margin = r.right - (close.left - 32);
      else if (m_closeButton)
        margin = r.right - close.left;
      x = r.right - tw - margin;
      break;
    }
    default: draw = false;
  }
  if (draw) {
    dc->setPen(zeb::ToQColor(zeb::theme::kOrange));
    // drawText takes the baseline, while y is the top of the text, hence the ascent.
    dc->drawText(QPoint(x, y + fm.ascent()), title);
    m_lastTitleText = {x, y, x + tw, y + th};
  } else {
    m_lastTitleText = {};
  }
  dc->restore();
}

void MBaseDialog::DrawBorder(QPainter* dc) {
  dc->save();
  dc->setPen(zeb::ToQColor(zeb::theme::kGreen));
  dc->setBrush(Qt::NoBrush);
  // A one-pixel pen draws the right and bottom lines at x + width and y + height, so the full size
  // would put them outside the window.
  dc->drawRect(0, 0, width() - 1, height() - 1);
  dc->restore();
}

// A 24 x 24 square at the right edge, one pixel down. The maximise button uses the same square
// moved 32 to the left, which leaves a gap of 8.
void MBaseDialog::GetCloseButtonRect(zeb::Rect* rect) const {
  if (!rect) return;
  *rect = {width() - 24, 1, width(), 25};
}

// May be called again: a button that exists is kept. An image id of 0 leaves its button out, and
// the maximise button needs both of its images.
void MBaseDialog::CreateTitleButtons() {
  zeb::Rect r;
  GetCloseButtonRect(&r);
  if (m_closeImageId != 0 && !m_closeButton) {
    m_closeButton = std::make_unique<CGdipButton>();
    m_closeButton->Create(QString(), r, this, IDC_TITLE_CLOSE);
    m_closeButton->LoadNormalImage(m_closeImageId, "PNG");
    connect(m_closeButton.get(), &QAbstractButton::clicked, this, [this] { OnTitleClose(); });
  }
  if (m_hasMaximize && m_maximizeImageId != 0 && m_restoreImageId != 0 && !m_maxButton) {
    r.Offset(-32, 0);
    m_maxButton = std::make_unique<CGdipButton>();
    m_maxButton->Create(QString(), r, this, IDC_TITLE_MAXIMIZE);
    m_maxButton->LoadNormalImage(m_maximizeImageId, "PNG");
    m_maxButton->LoadCheckedImage(m_restoreImageId, "PNG");
    m_maxButton->SetToggleMode(true);
    m_maxButton->SetChecked(0);
    connect(m_maxButton.get(), &QAbstractButton::clicked, this, [this] { OnTitleMaximize(); });
  }
}

// Only direct children are set; deeper widgets inherit the font from them unless they have their
// own.
void MBaseDialog::ApplyChildFont() {
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    child->setFont(m_childFont);
    child->update();
  }
}

// Call it after CreateFonts has run, or the box gets the constructor's 8 pt font. A lineWidth of 0
// keeps the width the box has, and no setter is asked to redraw.
void MBaseDialog::StyleGroupBox(CSxGroupBox* box, unsigned lineWidth) {
  if (!box) return;
  box->SetCaptionFont(&m_groupFont);
  box->SetTextColor(zeb::theme::kLightText, false);
  box->SetBorderColors(zeb::theme::kOrange, 0, false);
  if (lineWidth > 0) box->SetLineWidth(int(lineWidth), false);
}

void MBaseDialog::ShowPanel(bool show) { setVisible(show); }

void MBaseDialog::OnTitleClose() {
  if (m_closePostsWmClose) {
    // Queued, so that the button's click handling is over before the dialog closes.
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return;
  }
  ShowPanel(false);
  if (m_notifyParent) zeb::PostMessage(parentWidget(), UM_PANEL_CLOSED, m_idd, 0);
}

// The button's checked state decides, not the window's, so the two have to change together.
void MBaseDialog::OnTitleMaximize() {
  if (m_maxButton && m_maxButton->IsChecked())
    showMaximized();
  else
    showNormal();
  update();
}

// geometry() is in screen coordinates only for a top-level window; a dialog embedded in another
// widget has to be mapped.
zeb::Rect MBaseDialog::WindowRect() const {
  const QRect g = isWindow() ? geometry() : QRect(mapToGlobal(QPoint(0, 0)), size());
  return zeb::Rect::FromQRect(g);
}

// The order of the tests is the priority: 20-pixel corners, then 3-pixel edges, then the title
// strip. In a window with its top left at (100, 100), the point (110, 115) is HTTOPLEFT although
// it may also lie in the title strip.
int MBaseDialog::OnNcHitTest(zeb::Point p) const {
  zeb::Rect w = WindowRect();
  w.Normalize();
  if (p.x <= w.left + 20 && p.y <= w.top + 20) return HTTOPLEFT;
  if (p.x >= w.right - 20 && p.y <= w.top + 20) return HTTOPRIGHT;
  if (p.x <= w.left + 20 && p.y >= w.bottom - 20) return HTBOTTOMLEFT;
  if (p.x >= w.right - 20 && p.y >= w.bottom - 20) return HTBOTTOMRIGHT;
  if (p.x <= w.left + 3) return HTLEFT;
  if (p.x >= w.right - 3) return HTRIGHT;
  if (p.y <= w.top + 3) return HTTOP;
  if (p.y >= w.bottom - 3) return HTBOTTOM;
  if (w.IsEmpty()) return HTNOWHERE;
  zeb::Rect strip{w.left, w.top, w.right, std::min(w.bottom, w.top + kTitleHeight)};
  return strip.Contains(p) ? HTCAPTION : HTCLIENT;
}

void MBaseDialog::OnNcLButtonDown(int hit, zeb::Point p) {
  Qt::Edges edges;
  switch (hit) {
    case HTCAPTION: break;
    case HTLEFT: edges = Qt::LeftEdge; break;
    case HTRIGHT: edges = Qt::RightEdge; break;
    case HTTOP: edges = Qt::TopEdge; break;
    case HTTOPLEFT: edges = Qt::TopEdge | Qt::LeftEdge; break;
    case HTTOPRIGHT: edges = Qt::TopEdge | Qt::RightEdge; break;
    case HTBOTTOM: edges = Qt::BottomEdge; break;
    case HTBOTTOMLEFT: edges = Qt::BottomEdge | Qt::LeftEdge; break;
    case HTBOTTOMRIGHT: edges = Qt::BottomEdge | Qt::RightEdge; break;
    default: return;
  }
  // The window manager moves or sizes the window where there is one; the pointer then belongs to
  // it. Where there is none (a plain X server, offscreen) the moves keep coming to us and the
  // window follows them itself.
  if (QWindow* win = windowHandle()) hit == HTCAPTION ? win->startSystemMove() : win->startSystemResize(edges);
  // Position and geometry at the press are kept for the whole drag; mouseMoveEvent works from
  // them.
  m_dragHit = hit;
  m_dragStart = QPoint(p.x, p.y);
  m_dragGeometry = geometry();
}

void MBaseDialog::mousePressEvent(QMouseEvent* e) {
  // A drag the window manager took over ends without a release reaching us: a new press
  // never continues it.
  m_dragHit = HTNOWHERE;
  if (m_ncHitTest && e->button() == Qt::LeftButton) {
    const QPoint g = e->globalPosition().toPoint();
    const int hit = OnNcHitTest({g.x(), g.y()});
    if (hit != HTCLIENT && hit != HTNOWHERE) {
      OnNcLButtonDown(hit, {g.x(), g.y()});
      e->accept();
      return;
    }
  }
  QDialog::mousePressEvent(e);
}

void MBaseDialog::mouseMoveEvent(QMouseEvent* e) {
  // The release may have gone elsewhere; a move without the left button ends the drag.
  if (m_dragHit != HTNOWHERE && !(e->buttons() & Qt::LeftButton)) m_dragHit = HTNOWHERE;
  if (m_dragHit == HTNOWHERE) {
    QDialog::mouseMoveEvent(e);
    return;
  }
  // Each move is computed from the start, not from the previous move. A pointer that runs past the
  // minimum size and comes back therefore meets the edge where it left it.
  const QPoint d = e->globalPosition().toPoint() - m_dragStart;
  QRect g = m_dragGeometry;
  // The clamps move only the dragged edge and keep the opposite one fixed. QRect::right() is left
  // + width - 1, so the narrowest window is 49 wide: with left 100 and right 499, dragging the
  // left edge by 500 gives min(600, 451) = 451.
  const int minW = 2 * 24, minH = kTitleHeight;
  switch (m_dragHit) {
    case HTCAPTION: g.translate(d); break;
    case HTLEFT: g.setLeft(std::min(g.left() + d.x(), g.right() - minW)); break;
    case HTRIGHT: g.setRight(std::max(g.right() + d.x(), g.left() + minW)); break;
    case HTTOP: g.setTop(std::min(g.top() + d.y(), g.bottom() - minH)); break;
    case HTBOTTOM: g.setBottom(std::max(g.bottom() + d.y(), g.top() + minH)); break;
    case HTTOPLEFT:
      g.setLeft(std::min(g.left() + d.x(), g.right() - minW));
      g.setTop(std::min(g.top() + d.y(), g.bottom() - minH));
      break;
    case HTTOPRIGHT:
      g.setRight(std::max(g.right() + d.x(), g.left() + minW));
      g.setTop(std::min(g.top() + d.y(), g.bottom() - minH));
      break;
    case HTBOTTOMLEFT:
      g.setLeft(std::min(g.left() + d.x(), g.right() - minW));
      g.setBottom(std::max(g.bottom() + d.y(), g.top() + minH));
      break;
    case HTBOTTOMRIGHT:
      g.setRight(std::max(g.right() + d.x(), g.left() + minW));
      g.setBottom(std::max(g.bottom() + d.y(), g.top() + minH));
      break;
  }
  setGeometry(g);
  e->accept();
}

void MBaseDialog::mouseReleaseEvent(QMouseEvent* e) {
  if (m_dragHit != HTNOWHERE) {
    m_dragHit = HTNOWHERE;
    e->accept();
    return;
  }
  QDialog::mouseReleaseEvent(e);
}

// Returns the strips of client area c to repaint after the window went from prev to now. If only
// the right edge moves, from 100 to 110, d.right becomes 12 and the strip is the last 12 columns:
// the 10 new ones and 2 of the old. A moved left or top edge marks both opposite sides. Shrinking
// can give a negative width, hence a strip with left beyond right, which OnSize passes over.
std::vector<zeb::Rect> MBaseDialog::SizeInvalidRects(const zeb::Rect& prev, const zeb::Rect& now,
                                                     const zeb::Rect& c) {
  std::vector<zeb::Rect> out;
  zeb::Rect d{now.left - prev.left, now.top - prev.top, now.right - prev.right, now.bottom - prev.bottom};
  // The tests need the untouched differences: the left step already adds 2 to d.right, which would
  // otherwise look like a moved right edge.
  const zeb::Rect delta = d;
  if (delta.left != 0) {
    d.left -= 1;
    d.right += 2;
    const int w = d.Width();
    out.push_back({c.left, c.top, c.left + w, c.bottom});
    out.push_back({c.right - w, c.top, c.right, c.bottom});
  }
  if (delta.right != 0) {
    d.right += 2;
    const int w = d.Width();
    out.push_back({c.right - w, c.top, c.right, c.bottom});
  }
  if (delta.top != 0) {
    d.top -= 1;
    d.bottom += 4;
    const int h = d.Height();
    out.push_back({c.left, c.top, c.right, c.top + h});
    out.push_back({c.left, c.bottom - h, c.right, c.bottom});
  }
  if (delta.bottom != 0) {
    d.bottom += 4;
    const int h = d.Height();
    out.push_back({c.left, c.bottom - h, c.right, c.bottom});
  }
  return out;
}

// The arguments are not used; sizes are read from the widget itself.
void MBaseDialog::OnSize(int, int, int) {
  zeb::Rect r;
  GetCloseButtonRect(&r);
  if (m_closeButton) m_closeButton->setGeometry(r.ToQRect());
  if (m_maxButton) {
    r.Offset(-32, 0);
    m_maxButton->setGeometry(r.ToQRect());
  }
  const zeb::Rect now = WindowRect();
  for (const zeb::Rect& inv : SizeInvalidRects(m_previousWindowRect, now, zeb::Rect::FromQRect(rect())))
    if (!inv.IsEmpty()) update(inv.ToQRect());
  // moveEvent does not update this, so the next resize also counts any move made since the last
  // one.
  m_previousWindowRect = now;
}

void MBaseDialog::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  OnSize(0, width(), height());
}

void MBaseDialog::moveEvent(QMoveEvent* e) { QDialog::moveEvent(e); }

void MBaseDialog::showEvent(QShowEvent* e) {
  // Covers a plain show() without Create or DoModal, and comes first so that fonts and palette are
  // ready before the first paint.
  EnsureInitialised();
  QDialog::showEvent(e);
}

// True means the key is swallowed. QDialog would otherwise press the default button on Enter and
// reject on Escape.
bool MBaseDialog::PreTranslateMessage(QKeyEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) return true;
    if (e->modifiers() & Qt::AltModifier) return true;  // system keys, Alt+F4 included
  }
  // Releases are shown to the owner window too; what it makes of them does not matter here.
  if (e->type() == QEvent::KeyRelease) {
    // An owner of this class passes the release on to its own owner in turn, so it climbs the
    // whole chain.
    if (auto* owner = qobject_cast<MBaseDialog*>(parentWidget() ? parentWidget()->window() : nullptr))
      if (owner != this) owner->PreTranslateMessage(e);
  }
  return false;
}

void MBaseDialog::keyPressEvent(QKeyEvent* e) {
  if (PreTranslateMessage(e)) {
    // Accepted, or Qt would offer the key to the parent widget next.
    e->accept();
    return;
  }
  QDialog::keyPressEvent(e);
}

void MBaseDialog::keyReleaseEvent(QKeyEvent* e) {
  // The result is dropped: a release reaches QDialog in any case.
  PreTranslateMessage(e);
  QDialog::keyReleaseEvent(e);
}

void MBaseDialog::closeEvent(QCloseEvent* e) {
  // A close the window manager asks for (Alt+F4, a close box) does nothing; the program closes
  // its windows itself.
  if (e->spontaneous()) {
    e->ignore();
    return;
  }
  // The program's own close(), such as the queued one from OnTitleClose, is not spontaneous and
  // gets here.
  QDialog::closeEvent(e);
}

bool MBaseDialog::event(QEvent* e) {
  // An event taken as a message stops here; the rest goes to QDialog::event, which calls the
  // handlers above.
  if (zeb::DeliverMessageEvent(this, e)) return true;
  return QDialog::event(e);
}

// Back to front: the client colour covers the whole window, so it has to come before the title bar
// and the panel.
void MBaseDialog::paintEvent(QPaintEvent*) {
  QPainter p(this);
  DrawClientBackground(&p);
  DrawTitleBar(&p, windowTitle(), 0);
  FillBackground(&p, true);
}

// Answers 0 to every message, whatever its arguments.
zeb::LRESULT MBaseDialog::HandleMessage(unsigned, zeb::WPARAM, zeb::LPARAM) { return 0; }
