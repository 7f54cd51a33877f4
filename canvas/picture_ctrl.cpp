// CPictureCtrl: construction, settings, the box list, conversions and view origin.
#include "canvas/picture_ctrl.h"

#include <QKeyEvent>

#include "canvas/canvas_geometry.h"
#include "canvas/dlg_base.h"
#include "core/log.h"
#include "ui/gdi_paint.h"

using zeb::Point;
using zeb::Rect;

zeb::Point CPictureCtrl::s_pressPoint;
zeb::Point CPictureCtrl::s_dragPoint;

namespace {
// Cuts off the negative part instead of shifting the box: {-20, 10, 100, 50} becomes {0, 10, 100,
// 50}, 20 pixels narrower. Normalizing comes first so that left and top really are the smaller
// edges.
Rect NormalizedNonNegative(Rect r) {
  r.Normalize();
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  return r;
}
// Keeps the index within the 16 layer colours, which repeat: 15 gives 15, 16 gives 0 and 35 gives
// 3.
int ColourIndex(int layerId) { return (layerId > 15 ? layerId - 16 : layerId) & 15; }
}  // namespace

CPictureCtrl::CPictureCtrl(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  m_font = zeb::gdi::MakeFont(QStringLiteral("Arial"), 16, 700);
  RemoveAllCells();
}

// Goes through RemoveAllCells so that layer boxes are detached from their channels before they are
// destroyed.
CPictureCtrl::~CPictureCtrl() { RemoveAllCells(); }

void CPictureCtrl::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    e->accept();  // dropped: Enter and Escape never reach the page behind the canvas
    return;
  }
  QWidget::keyPressEvent(e);
}

// ---- settings ---------------------------------------------------------------

void CPictureCtrl::SetPlainCellScale(double x, double y) {
  // Boxes already placed keep their canvas rectangles until they are placed again; the same goes
  // for the layer scale.
  m_plainScaleX = x;
  m_plainScaleY = y;
}

void CPictureCtrl::SetLayerCellScale(double x, double y) {
  m_layerScaleX = x;
  m_layerScaleY = y;
}

void CPictureCtrl::ShowGrid(bool on) {
  m_grid = on ? 1 : 0;
  update();
}

void CPictureCtrl::ShowPvwPgmFrames(bool on) {
  // Requests no repaint, so the change shows with the next one.
  if (m_showPvwPgm != (on ? 1 : 0)) m_showPvwPgm = on ? 1 : 0;
}

void CPictureCtrl::SetPvwPgmMode(std::uint8_t mode) { m_pvwPgmMode = mode; }

void CPictureCtrl::SetPvwPgmRect(const Rect& r) { m_pvwPgmRect = r; }

// Must run before a conversion for this box, since the conversions use whichever scale pair was
// loaded last. A locked plain box takes the layer scale.
void CPictureCtrl::UseScaleOf(const CCell* box) {
  if (box->IsPlain() && !box->IsLocked()) {
    m_curScaleX = m_plainScaleX;
    m_curScaleY = m_plainScaleY;
  } else {
    m_curScaleX = m_layerScaleX;
    m_curScaleY = m_layerScaleY;
  }
}

void CPictureCtrl::DeviceToCanvasRect(const Rect& device, Rect& canvas) const {
  canvas = zeb::canvas::DeviceToCanvasRect(device, m_curScaleX, m_curScaleY, width(), height());
}

void CPictureCtrl::CanvasToDeviceRect(const Rect& canvas, Rect& device) const {
  device = zeb::canvas::CanvasToDeviceRect(canvas, m_curScaleX, m_curScaleY);
}

Rect CPictureCtrl::HostRectInCanvas() const {
  const QWidget* host = parentWidget();
  if (!host) return ClientRect();
  // The canvas position is negated to get the host's origin: a canvas at x = -50 in an 800-pixel
  // host gives 50 to 850.
  return {-x(), -y(), -x() + host->width(), -y() + host->height()};
}

// ---- view origin --------------------------------------------------------------

void CPictureCtrl::SetCellViewOrigin(CCell* box, const Rect& view) {
  if (!box) return;
  // The device rectangle includes the view origin, so the box moves by the change of origin: from
  // 0,0 to 100,50, a box at 10,10 goes to 110,60.
  const Point o = box->GetViewOrigin();
  Rect d = box->GetDeviceRect();
  d.Offset(view.left - o.x, view.top - o.y);
  box->SetDeviceRect(d);
  // The previous rectangle is set to the new one, so the origin change does not count as a move of
  // the box.
  box->SetPrevDeviceRect(box->GetDeviceRect());
  box->SetViewOrigin({view.left, view.top});
  UseScaleOf(box);
  Rect bounds;
  DeviceToCanvasRect(view, bounds);
  box->SetBounds(bounds);
  box->SetPrevCanvasRect({});
}

void CPictureCtrl::SetViewOrigin(const Rect& view) {
  for (std::size_t i = 0; i < m_cells.size(); ++i) {
    CCell* box = m_cells.at(i);
    SetCellViewOrigin(box, view);
    // The step before changed only the device rectangle and the bounds; this one brings the canvas
    // rectangle into line.
    PlaceCellAtDeviceRect(box->GetDeviceRect(), box);
  }
}

// ---- placing boxes ------------------------------------------------------------

void CPictureCtrl::PlaceCellAtDeviceRect(const Rect& device, CCell* box) {
  if (!box) return;
  UseScaleOf(box);
  Rect c;
  DeviceToCanvasRect(device, c);
  // The child window and the overlay clip below follow the box's canvas rectangle, so the box
  // moves first.
  box->MoveInBounds(ClientRect(), c);
  if (!box->IsPlain() && box->HasChildWindow()) MoveChildWindow(box, true);
  if (!box->IsPlain()) UpdateOverlayClip(box);
  update();
}

// Takes a rectangle relative to the view origin: with the origin at 100,50, {0, 0, 20, 20} is
// stored as {100, 50, 120, 70}. The previous rectangles are saved before either one changes.
void CPictureCtrl::SetCellDeviceRect(const Rect& device, CCell* box) {
  if (!box) return;
  box->SetPrevCanvasRect(box->GetCanvasRect());
  box->SetPrevDeviceRect(box->GetDeviceRect());
  Rect d = device;
  const Point o = box->GetViewOrigin();
  d.Offset(o.x, o.y);
  box->SetDeviceRect(d);
  PlaceCellAtDeviceRect(box->GetDeviceRect(), box);
}

CCell* CPictureCtrl::AddCell(int w, int h, const QString& label, int x, int y, std::uint16_t itemId) {
  m_pendingW = w;
  m_pendingH = h;
  m_pendingX = x;
  m_pendingY = y;
  // The rectangle here is a placeholder, replaced below once the device rectangle has been
  // converted.
  auto box = std::make_unique<CCell>(Rect{10, 10, 10, 10}, 0);
  box->SetPlain(true);
  box->SetDeviceRect(NormalizedNonNegative({x, y, x + w, y + h}));
  m_curScaleX = m_plainScaleX;
  m_curScaleY = m_plainScaleY;
  Rect c;
  DeviceToCanvasRect(box->GetDeviceRect(), c);
  box->SetCanvasRect(c);
  box->SetColors(kPlainFill, kPlainFill, kSelectedFill, &m_font, 0);
  box->SetVisible(1);
  box->SetFrameOnly(false);
  box->SetLocked(false);
  box->SetItemId(itemId);
  box->SetName(label);
  // Taken before the move, which leaves box empty. The list owns the box, so the returned pointer
  // holds only until the box is removed.
  CCell* raw = box.get();
  m_cells.Append(std::move(box));
  update();
  return raw;
}

// Updates the box that has this layer id, or creates one. An existing box keeps its visible and
// locked state, since those are set only on creation.
CCell* CPictureCtrl::SetLayerCell(int w, int h, int x, int y, const QString& label, int layerId, int itemId,
                                  int overlayFlag) {
  CCell* box = FindCellByLayerId(layerId);
  std::unique_ptr<CCell> created;
  if (!box) {
    created = std::make_unique<CCell>(Rect{10, 10, 10, 10}, 0);
    box = created.get();
    box->SetVisible(1);
    box->SetLocked(false);
    box->SetPlain(false);
  }
  m_pendingW = w;
  m_pendingH = h;
  m_pendingX = x;
  m_pendingY = y;
  box->SetDeviceRect(NormalizedNonNegative({x, y, x + w, y + h}));
  m_curScaleX = m_layerScaleX;
  m_curScaleY = m_layerScaleY;
  Rect c;
  DeviceToCanvasRect(box->GetDeviceRect(), c);
  box->SetCanvasRect(c);
  AssignCellLayer(box, layerId);
  box->SetItemId(itemId);
  box->SetOverlayFlag(overlayFlag);
  if (m_livePreview) AttachLiveView(box);
  box->SetName(label);
  if (created)
    m_cells.InsertInLayerOrder(std::move(created));
  else
    InsertCellInLayerOrder(box);
  // Windows stack in list order, so this waits until the box has its place in the list.
  RestackCellWindows();
  update();
  return box;
}

void CPictureCtrl::AssignCellLayer(CCell* box, int layerId) {
  if (!box) return;
  const int i = ColourIndex(layerId);
  box->SetColors(kLayerColors[i], kPlainFill, kSelectedFill, &m_font, kLayerColors[i]);
  box->SetLayerId(layerId);
}

void CPictureCtrl::InsertCellInLayerOrder(CCell* box) {
  // Take hands over ownership without destroying the box, so pointers to it stay valid while it
  // changes place.
  std::unique_ptr<CCell> owned = m_cells.Take(box);
  if (!owned) return;  // every box the canvas holds is its own
  m_cells.InsertInLayerOrder(std::move(owned));
}

void CPictureCtrl::SortCellsByLayerId() { m_cells.SortByLayerId(); }

// ---- removal ----------------------------------------------------------------

void CPictureCtrl::ClearSelectionBeforeRemoval() {
  // m_selected does not own its box, so it is cleared before that box can be destroyed.
  if (!m_selected) return;
  m_selected->SetSelected(false);
  m_selected->SetActive(false);
  m_selected = nullptr;
}

void CPictureCtrl::RemoveCell(CCell* box) {
  if (!box) return;
  if (m_cells.Contains(box)) {
    // Channel and selection let go of the box before reset destroys it.
    DetachFromChannel(box);
    if (box == m_selected) SelectCell(nullptr);
    m_cells.Take(box).reset();
  }
  update();
}

void CPictureCtrl::RemoveLayerCells() {
  // Drops the selection even if it is a plain box; RemovePlainCells, in contrast, keeps a selected
  // layer box.
  ClearSelectionBeforeRemoval();
  // The index advances only past boxes that stay, because removing one moves the next into its
  // place: with plain, layer, layer, both removals happen at index 1.
  for (std::size_t i = 0; i < m_cells.size();) {
    CCell* c = m_cells.at(i);
    if (c->IsPlain()) {
      ++i;
      continue;
    }
    DetachFromChannel(c);
    m_cells.Take(c).reset();
  }
}

void CPictureCtrl::RemovePlainCells() {
  if (m_selected && m_selected->IsPlain()) ClearSelectionBeforeRemoval();
  for (std::size_t i = 0; i < m_cells.size();) {
    CCell* c = m_cells.at(i);
    if (!c->IsPlain()) {
      ++i;
      continue;
    }
    m_cells.Take(c).reset();
  }
}

void CPictureCtrl::RemoveAllCells() {
  RemovePlainCells();
  RemoveLayerCells();
  m_cells.Clear();
  // Only the current pair is zeroed. The configured plain and layer scales remain, and the next
  // box placed loads its pair from them.
  m_curScaleX = 0.0;
  m_curScaleY = 0.0;
  m_pendingW = 0;
  m_pendingH = 0;
}

// ---- state of all boxes of a kind ---------------------------------------------

void CPictureCtrl::SetLayerCellsHidden(bool hide) {
  for (const auto& c : m_cells) {
    if (c->IsPlain()) continue;
    c->SetVisible(hide ? 0 : 1);
  }
  update();
}

void CPictureCtrl::LockLayerCells(bool lock) {
  for (const auto& c : m_cells)
    if (!c->IsPlain()) c->SetLocked(lock);
  update();
}

void CPictureCtrl::SetPlainCellsPassive(bool on) {
  for (const auto& c : m_cells) {
    if (!c->IsPlain()) continue;
    // Locking also moves plain boxes to the layer scale in UseScaleOf, which takes effect the next
    // time each is placed.
    c->SetLocked(on);
    c->SetFrameOnly(on);
  }
  update();
}

void CPictureCtrl::ShowSelectedOverlay(bool show) {
  // Without a selected, visible layer box the call does nothing.
  if (m_selected && !m_selected->IsPlain() && !m_selected->IsHidden()) m_selected->ShowOverlay(show);
}

// Tells the overlay how much of the box lies past the right and bottom of the host's visible area,
// less a 4-pixel margin. In an 800-pixel host with the canvas at 0 the limit is 796, so a box from
// 700 to 900 gets a right clip of 104.
void CPictureCtrl::UpdateOverlayClip(CCell* box) {
  if (!box || !box->Overlay()) return;
  Rect a = HostRectInCanvas();
  a.Inflate(-4, -4);
  const Rect r = box->GetCanvasRect();
  if (r.right <= a.right && r.bottom <= a.bottom) {
    box->Overlay()->SetClip(0, 0);
  } else if (r.left > a.right || r.top > a.bottom) {
    // Fully outside: clips of the whole size make the overlay leave out its outline and corner
    // marks.
    box->Overlay()->SetClip(r.Width(), r.Height());
  } else {
    const Rect i = r.Intersect(a);
    box->Overlay()->SetClip(r.right - i.right, r.bottom - i.bottom);
  }
}
