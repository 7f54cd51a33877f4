// ZEB_InputSetDlg: the crop of a whole input and the four pre-crop windows of
// a 4K board input: typed, switched, reset, dragged on the page's drawing and
// split in one click.
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "core/color.h"
#include "core/device/command_codes.h"
#include "core/system_context.h"
#include "inputs/input_set_dlg.h"
#include "ui/shell_messages.h"
#include "ui/gdi_paint.h"
#include "ui/rect_tracker.h"

using zeb::Rect;
using namespace zeb::inputs;

namespace {
// Copies the record's plain array into the type the overlap and tiling functions take. It is a
// snapshot: later changes to the record do not show in it.
std::array<PreCropWindow, 4> Windows(const InputRecord& in) {
  std::array<PreCropWindow, 4> w;
  std::copy(std::begin(in.preCrop), std::end(in.preCrop), w.begin());
  return w;
}
}  // namespace

// Only mode 0 carries values: the crop, its reference size, brightness and contrast as 16-bit
// numbers, low byte first, from byte 3, and the on/off flag in byte 22. For modes 1 to 4
// everything after the mode byte stays 0. Other modes, or no edited input, send nothing.
void ZEB_InputSetDlg::SendInputImage(int mode) {
  const InputRecord* in = Edited();
  if (!in || mode < 0 || mode > 4) return;
  std::uint8_t d[32] = {};
  d[0] = in->IPBOARDSLOT;
  d[1] = in->IPBOARDINDEX;
  d[2] = std::uint8_t(mode);
  if (mode == 0) {
    const std::uint16_t v[8] = {in->IPBOARDCAPHS,      in->IPBOARDCAPVS,      in->IPBOARDCAPHACT,   in->IPBOARDCAPVACT,
                                in->IPBOARDCAPHACTORG, in->IPBOARDCAPVACTORG, in->IPBOARDBRIGHTNESS, in->IPBOARDCONTRAST};
    for (int k = 0; k < 8; ++k) {
      d[3 + 2 * k] = std::uint8_t(v[k] & 0xFF);
      d[4 + 2 * k] = std::uint8_t(v[k] >> 8);
    }
    d[19] = d[20] = d[21] = 0x55;
    d[22] = in->IPBOARDCAPONOFF;
  }
  // The key and the type are read before the command goes out, so nothing after the send uses the
  // record pointer again.
  const int key = Key();
  const bool dp = in->IPBOARDTYPE == kInputTypeDisplayPort;
  GetSystemContext().SendCommand(CMD_INPUT_IMAGE, d);
  // Only the crop values of mode 0 refresh the shown crop here. OnCropReset sends mode 1 and does
  // the refresh itself.
  if (mode != 0) return;
  if (dp) zeb::ShowInputCrop(Host(), key, 1);
  zeb::ShowInputCrop(Host(), key, 0);
}

// Sends one command per window, holding just the input number and the window index. The
// coordinates are not in the payload, so callers store them in the record first.
void ZEB_InputSetDlg::SendAllWindows() {
  if (!Edited()) return;
  for (int w = 0; w < 4; ++w) {
    std::uint8_t d[32] = {};
    d[0] = std::uint8_t(m_editedInput);
    d[1] = std::uint8_t(w);
    GetSystemContext().SendCommand(CMD_INPUT_PRECROP, d);
  }
}

void ZEB_InputSetDlg::LayoutWindowBoxes(bool showAll) {
  const InputRecord* in = Edited();
  if (!in || in->IPBOARDTYPE != kInputType4K || in->IPBOARDCAPHACT == 0 || in->IPBOARDCAPVACT == 0) return;
  const int W = in->IPBOARDCAPHACTSTD, H = in->IPBOARDCAPVACTSTD;
  if (W == 0 || H == 0) return;  // no signal: nothing to map into
  // Boxes are computed for all four windows, even those not shown, because mousePressEvent
  // hit-tests all four. Without showAll a window that is off stays hidden unless it is the edited
  // one.
  for (int i = 0; i < 4; ++i) {
    m_windowBoxes[size_t(i)].box = zeb::inputs::WindowBox(m_drawArea, in->preCrop[i], W, H);
    m_windowBoxes[size_t(i)].shown = showAll || WindowOn(in->preCrop[i]) || i == m_editedWindow ? 1 : 0;
  }
  Rect r = m_drawArea;
  // The margin of 4 takes in the frame that DrawWindowBoxes draws that far outside the area.
  r.Inflate(4, 4);
  update(r.ToQRect());
}

void ZEB_InputSetDlg::DrawWindowBoxes(QPainter* p) {
  // An edited window of -1 means that the crop of the whole input is being edited, so no window
  // boxes are drawn.
  if (GuardShown() || m_editedWindow == -1) return;
  Rect frame = m_drawArea;
  frame.Inflate(4, 4);
  zeb::gdi::RectangleGdi(p, frame, zeb::theme::kLightText);
  p->save();
  p->setPen(QPen(zeb::ToQColor(zeb::theme::kOrange), 2, Qt::DotLine));
  p->setBrush(Qt::NoBrush);
  static const char* const letters[4] = {"A", "B", "C", "D"};
  for (int i = 0; i < 4; ++i) {
    const WindowBox& b = m_windowBoxes[size_t(i)];
    if (!b.shown || b.box.IsEmpty()) continue;  // nothing for an empty box
    p->drawRect(b.box.ToQRect());
    // drawText places the baseline, so the ascent is added to put the top of the letter 2 pixels
    // below the top edge of the box.
    p->drawText(b.box.left + 2, b.box.top + 2 + p->fontMetrics().ascent(), QString::fromLatin1(letters[i]));
  }
  p->restore();
}

void ZEB_InputSetDlg::DrawQuickSplit(QPainter* p) {
  for (int i = 0; i < 3; ++i)
    if (m_splitEnabled[size_t(i)] && m_splitImages[size_t(i)].image)
      DrawImageStretched(m_splitImages[size_t(i)].image, p, &m_splitBoxes[size_t(i)]);
}

// Sets all three to the wanted state, then takes away those the resolution does not allow. With no
// signal width the resolution rules nothing out.
void ZEB_InputSetDlg::EnableQuickSplit(bool on) {
  m_splitEnabled.fill(on ? 1 : 0);
  const InputRecord* in = Edited();
  if (on && in && in->IPBOARDCAPHACTSTD != 0) {
    const auto allowed = QuickSplitsAllowed(in->IPBOARDCAPHACTSTD, in->IPBOARDCAPVACTSTD);
    for (int i = 0; i < 3; ++i)
      if (!allowed[size_t(i)]) m_splitEnabled[size_t(i)] = 0;
  }
  for (const Rect& r : m_splitBoxes) update(r.ToQRect());
}

// Checks the button when the four windows together cover the crop rather than the whole picture.
// In a picture 3840 wide with a crop of 1920, four columns of 480 add up to 1920 and match. One
// matching axis is enough, provided the crop differs from the picture on that axis. Clearing the
// button first leaves it unchecked when no input is edited.
void ZEB_InputSetDlg::UpdatePreCropButton() {
  CGdipButton& b = Button(IDC_PRECROP);
  SetChecked(b, false);
  const InputRecord* in = Edited();
  if (!in) return;
  const Tiling t = GetWindowsTiling(Windows(*in));
  const int W = in->IPBOARDCAPHACTSTD, H = in->IPBOARDCAPVACTSTD;
  // Windows that form no pattern (0 x 0) match no crop, an empty one included.
  if ((t.width > 0 && in->IPBOARDCAPHACT != W && t.width == in->IPBOARDCAPHACT) ||
      (t.height > 0 && in->IPBOARDCAPVACT != H && t.height == in->IPBOARDCAPVACT))
    SetChecked(b, true);
}

void ZEB_InputSetDlg::OnPreCropButton() {
  CGdipButton& b = Button(IDC_PRECROP);
  b.SetTextColor(b.IsChecked() ? zeb::theme::kOrange : zeb::theme::kLightText);
}

// Applies one typed value to the whole crop or to the edited window, depending on m_editedWindow.
// The value is limited against the stored counterpart: a position by the size, a size by the
// position. The edit is then rewritten, so it shows what was stored and not what was typed.
void ZEB_InputSetDlg::OnCropEdit(int id) {
  InputRecord* in = Edited();
  if (!in) return;
  const int W = in->IPBOARDCAPHACTSTD, H = in->IPBOARDCAPVACTSTD;
  oRealEdit& edit = Edit(id);
  int v = std::max(0, int(edit.GetValue()));
  if (m_editedWindow == -1) {
    // Stored values may exceed the picture (from a larger signal): keep every result in 0..W / 0..H.
    switch (id) {
      // A crop 1280 wide in a 1920 picture can start at 640 at most. If the stored size is larger
      // than the picture, the room is taken as 0.
      case IDC_CROP_HPOS: v = std::clamp(v, 0, std::max(0, W - in->IPBOARDCAPHACT)); in->IPBOARDCAPHS = std::uint16_t(v); break;
      case IDC_CROP_VPOS: v = std::clamp(v, 0, std::max(0, H - in->IPBOARDCAPVACT)); in->IPBOARDCAPVS = std::uint16_t(v); break;
      case IDC_CROP_HACT: v = std::clamp(v, 0, std::max(0, W - in->IPBOARDCAPHS)); in->IPBOARDCAPHACT = std::uint16_t(v); break;
      default: v = std::clamp(v, 0, std::max(0, H - in->IPBOARDCAPVS)); in->IPBOARDCAPVACT = std::uint16_t(v); break;
    }
    edit.SetValue(float(v));
    SendInputImage(0);
    return;
  }
  PreCropWindow& w = in->preCrop[size_t(m_editedWindow)];
  // The change is tried on a copy of the rectangle, so the record stays untouched until the
  // overlap test has passed.
  Rect c = zeb::inputs::WindowRect(w);
  switch (id) {
    case IDC_CROP_HPOS: v = std::clamp(v, 0, std::max(0, W - w.IPBOARD4KHACT)); c = {v, c.top, v + w.IPBOARD4KHACT, c.bottom}; break;
    case IDC_CROP_VPOS: v = std::clamp(v, 0, std::max(0, H - w.IPBOARD4KVACT)); c = {c.left, v, c.right, v + w.IPBOARD4KVACT}; break;
    // Besides the room to the right, a window is limited to 1920 wide: at 960 in a 3840 picture
    // the room is 2880, but 1920 is the most it takes.
    case IDC_CROP_HACT: v = std::min({v, std::max(0, W - w.IPBOARD4KHS), kWindowMaxW}); c.right = c.left + v; break;
    default: v = std::min({v, std::max(0, H - w.IPBOARD4KVS), kWindowMaxH}); c.bottom = c.top + v; break;
  }
  if (WindowOverlaps(c, Windows(*in), m_editedWindow)) {
    const std::uint16_t stored[4] = {w.IPBOARD4KHS, w.IPBOARD4KVS, w.IPBOARD4KHACT, w.IPBOARD4KVACT};
    // The index relies on the four ids being consecutive in the order position x, position y,
    // width, height. A new order of ids would put back the wrong value.
    edit.SetValue(stored[id - IDC_CROP_HPOS]);
    return;
  }
  switch (id) {
    case IDC_CROP_HPOS: w.IPBOARD4KHS = std::uint16_t(v); break;
    case IDC_CROP_VPOS: w.IPBOARD4KVS = std::uint16_t(v); break;
    case IDC_CROP_HACT: w.IPBOARD4KHACT = std::uint16_t(v); break;
    default: w.IPBOARD4KVACT = std::uint16_t(v); break;
  }
  edit.SetValue(float(v));
  SendEditedWindow();
  LayoutWindowBoxes(true);
}

void ZEB_InputSetDlg::ShowWindowEdits(const PreCropWindow& w) {
  Edit(IDC_CROP_HPOS).SetValue(w.IPBOARD4KHS);
  Edit(IDC_CROP_VPOS).SetValue(w.IPBOARD4KVS);
  Edit(IDC_CROP_HACT).SetValue(w.IPBOARD4KHACT);
  Edit(IDC_CROP_VACT).SetValue(w.IPBOARD4KVACT);
}

// Refreshes the shown crop of the edited window, then sends all four windows although one has
// changed. The index is one higher because 0 stands for the whole input. Callers write the record
// first and have a window selected.
void ZEB_InputSetDlg::SendEditedWindow() {
  zeb::ShowInputCrop(Host(), Key(), m_editedWindow + 1);
  SendAllWindows();
}

// Switching the whole crop changes a flag and sends it, and the crop values are kept. Switching a
// window off instead overwrites its place with the parked one, so switching it on later does not
// bring the old place back. Switching a window on sends nothing by itself.
void ZEB_InputSetDlg::OnCropButton() {
  InputRecord* in = Edited();
  if (!in) return;
  const bool on = Button(IDC_CROP_ONOFF).IsChecked() != 0;
  if (m_editedWindow == -1) {
    in->IPBOARDCAPONOFF = on ? 1 : 0;
    EnableCropEdits(on);
    SendInputImage(0);
  } else {
    m_windowBoxes[size_t(m_editedWindow)].shown = on ? 1 : 0;
    EnableCropEdits(on);
    if (!on) {
      PreCropWindow& w = in->preCrop[size_t(m_editedWindow)];
      // Parking comes first, since the edits and the command that follow both rely on the record's
      // new values.
      ParkWindow(w, m_editedWindow, in->IPBOARDCAPHACTSTD, in->IPBOARDCAPVACTSTD);
      ShowWindowEdits(w);
      SendEditedWindow();
    }
  }
  Rect r = m_drawArea;
  r.Inflate(4, 4);
  update(r.ToQRect());
}

void ZEB_InputSetDlg::OnCropReset() {
  InputRecord* in = Edited();
  if (!in) return;
  const int W = in->IPBOARDCAPHACTSTD, H = in->IPBOARDCAPVACTSTD;
  if (m_editedWindow == -1) {
    in->IPBOARDCAPHS = in->IPBOARDCAPVS = 0;
    in->IPBOARDCAPHACT = std::uint16_t(W);
    in->IPBOARDCAPVACT = std::uint16_t(H);
    Edit(IDC_CROP_HPOS).SetValue(0);
    Edit(IDC_CROP_VPOS).SetValue(0);
    Edit(IDC_CROP_HACT).SetValue(float(W));
    Edit(IDC_CROP_VACT).SetValue(float(H));
    // Mode 1 carries no crop values, so the reset is sent as a command of its own and the shown
    // crop is refreshed separately below.
    SendInputImage(1);
    zeb::ShowInputCrop(Host(), Key(), 0);
    return;
  }
  PreCropWindow& w = in->preCrop[size_t(m_editedWindow)];
  ResetWindow(w, m_editedWindow, W, H);
  ShowWindowEdits(w);
  SendEditedWindow();
}

void ZEB_InputSetDlg::ApplyQuickSplit(int split) {
  InputRecord* in = Edited();
  // The range test has to come before the cast to Split, because QuickSplit only handles its three
  // values.
  if (!in || split < 0 || split > 2) return;
  const int W = in->IPBOARDCAPHACTSTD, H = in->IPBOARDCAPVACTSTD;
  const bool precrop = Button(IDC_PRECROP).IsChecked() != 0;
  // With the pre-crop button checked, the crop is divided instead of the whole picture: a crop
  // 1600 wide at 100 gives halves from 100 to 900 and from 900 to 1700.
  const int X = precrop ? in->IPBOARDCAPHS : 0, Y = precrop ? in->IPBOARDCAPVS : 0;
  const int CW = precrop ? in->IPBOARDCAPHACT : W, CH = precrop ? in->IPBOARDCAPVACT : H;
  const auto windows = QuickSplit(Split(split), X, Y, CW, CH, precrop);
  for (int i = 0; i < 4; ++i) {
    PreCropWindow& w = in->preCrop[i];
    const Rect& r = windows[size_t(i)];
    w.IPBOARD4KHS = std::uint16_t(r.left);
    w.IPBOARD4KVS = std::uint16_t(r.top);
    w.IPBOARD4KHACT = std::uint16_t(r.Width());
    w.IPBOARD4KVACT = std::uint16_t(r.Height());
    // The split is in the present resolution's pixels.
    w.IPBOARD4KSTANDHACT = std::uint16_t(W);
    w.IPBOARD4KSTANDVACT = std::uint16_t(H);
  }
  SelectWindow(int(m_editedInput), m_editedWindow);
  // The commands go out in a second loop, so all four windows are stored before the first one is
  // announced.
  for (int i = 0; i < 4; ++i) {
    std::uint8_t d[32] = {};
    d[0] = std::uint8_t(m_editedInput);
    d[1] = std::uint8_t(i);
    GetSystemContext().SendCommand(CMD_INPUT_PRECROP, d);
    zeb::ShowInputCrop(Host(), Key(), i + 1);
  }
}

// Starts a drag on a window box, or triggers a quick split or a machine box. The drag only sets up
// state here: mouseMoveEvent does the moving and mouseReleaseEvent stores the result. Title bar
// clicks and other buttons go to the base class.
void ZEB_InputSetDlg::mousePressEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (e->button() != Qt::LeftButton || p.y() < kTitleHeight) {
    CHostedPage::mousePressEvent(e);
    return;
  }
  if (GuardShown()) return;
  const zeb::Point pt{p.x(), p.y()};
  if (m_editedWindow != -1 && Edited()) {
    m_dragMode = 0;
    // Boxes are tried from A to D and the first hit wins, so where drawn boxes meet or overlap the
    // lower letter is taken. The hit also makes that window the edited one.
    for (int i = 0; i < 4; ++i) {
      m_hitZone = TrackerHitTest(pt, &m_windowBoxes[size_t(i)].box);
      if (m_hitZone == TZ_OUTSIDE) continue;
      // Drag mode 1 moves the box, 2 resizes it by the zone that was hit, and 0 means that no drag
      // is running.
      m_dragMode = m_hitZone == TZ_INSIDE ? 1 : 2;
      m_editedWindow = i;
      const PreCropWindow& w = Edited()->preCrop[i];
      Edit(IDC_CROP_HPOS).SetValue(w.IPBOARD4KHS);
      Edit(IDC_CROP_VPOS).SetValue(w.IPBOARD4KVS);
      Edit(IDC_CROP_HACT).SetValue(w.IPBOARD4KHACT);
      Edit(IDC_CROP_VACT).SetValue(w.IPBOARD4KVACT);
      const Rect& b = m_windowBoxes[size_t(i)].box;
      m_dragBox[0] = b.left, m_dragBox[1] = b.top, m_dragBox[2] = b.right, m_dragBox[3] = b.bottom;
      zeb::ChooseInputTile(Host(), Key(), i + 1);
      // Keeps moves and the release coming to this page when the pointer leaves it.
      // mouseReleaseEvent gives the mouse back.
      grabMouse();
      break;
    }
    m_lastPoint = p;
  }
  for (int i = 0; i < 3; ++i) {
    const Rect& r = m_splitBoxes[size_t(i)];
    // Right and bottom edges are excluded, so a point on the border of two touching boxes belongs
    // to one of them.
    if (m_splitEnabled[size_t(i)] && p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom) ApplyQuickSplit(i);
  }
  for (int b = 0; b < 4; ++b) {
    const Rect& r = m_machineBoxes[size_t(b)];
    if (m_linkGroupShown && p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom) {
      OnMachineBox(b);
      break;
    }
  }
}

// Without a drag it only sets the cursor. During one it changes the box on screen and the edits,
// never the record, so a drag that ends in an overlap can be undone from the stored values.
void ZEB_InputSetDlg::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  if (GuardShown() || m_editedWindow == -1 || !Edited()) {
    CHostedPage::mouseMoveEvent(e);
    return;
  }
  const Rect& A = m_drawArea;
  Rect box = m_windowBoxes[size_t(m_editedWindow)].box;
  if (m_dragMode == 0) {
    setCursor(GetTrackerCursor(TrackerHitTest({p.x(), p.y()}, &box)));
    m_lastPoint = p;
    return;
  }
  // The conversions below divide by the area's and the source's sizes, so an empty one ends the
  // move here.
  if (A.IsEmpty() || m_sourceWidth <= 0 || m_sourceHeight <= 0) return;
  double l = m_dragBox[0], t = m_dragBox[1], r = m_dragBox[2], b = m_dragBox[3];
  // A move shifts the box by the distance since the last event. The size edits are left alone, so
  // rounding cannot change the window's size while it is moved.
  if (m_dragMode == 1) {
    const double dx = p.x() - m_lastPoint.x(), dy = p.y() - m_lastPoint.y();
    l += dx, r += dx, t += dy, b += dy;
    const double w = r - l, h = b - t;
    // At a border the opposite edge is set from the saved width or height, so the box stops there
    // instead of shrinking.
    if (l < A.left) l = A.left, r = l + w;
    if (r > A.right) r = A.right, l = r - w;
    if (t < A.top) t = A.top, b = t + h;
    if (b > A.bottom) b = A.bottom, t = b - h;
  } else {
    Rect q{int(l), int(t), int(r), int(b)};
    TrackerResize(m_hitZone, {p.x(), p.y()}, &q, &A, false);
    l = q.left, t = q.top, r = q.right, b = q.bottom;
    // A box that sticks out on the left is shifted right with its width kept, and only then is its
    // right edge cut to the area.
    if (l < A.left) r += A.left - l, l = A.left;
    r = std::min<double>(r, A.right);
    // The limit of 1920 source pixels in drawing units: in an area 400 wide showing 3840 pixels,
    // the box may be 200 wide.
    r = std::min(r, l + double(kWindowMaxW) * A.Width() / m_sourceWidth);
    if (t < A.top) b += A.top - t, t = A.top;
    b = std::min<double>(b, A.bottom);
    b = std::min(b, t + double(kWindowMaxH) * A.Height() / m_sourceHeight);
    // Converts the drawn size back to source pixels: 100 of 400 drawn pixels in a 3840 picture are
    // 960.
    Edit(IDC_CROP_HACT).SetValue(float(int((r - l) * m_sourceWidth / A.Width())));
    Edit(IDC_CROP_VACT).SetValue(float(int((b - t) * m_sourceHeight / A.Height())));
  }
  m_dragBox[0] = l, m_dragBox[1] = t, m_dragBox[2] = r, m_dragBox[3] = b;
  const double bw = r - l, bh = b - t;
  const double hAct = Edit(IDC_CROP_HACT).GetValue(), vAct = Edit(IDC_CROP_VACT).GetValue();
  // The reverse of WindowBox, over the free travel. For a box 200 wide at 100 in an area 400 wide,
  // with hAct 1920 of 3840, it gives 100 * 1920 / 200 = 960. The size edits must be up to date
  // before this. A box that fills the area has no travel and gets position 0.
  Edit(IDC_CROP_HPOS).SetValue(bw >= A.Width() ? 0.f : float(int((l - A.left) * (m_sourceWidth - hAct) / (A.Width() - bw))));
  Edit(IDC_CROP_VPOS).SetValue(bh >= A.Height() ? 0.f : float(int((t - A.top) * (m_sourceHeight - vAct) / (A.Height() - bh))));
  m_windowBoxes[size_t(m_editedWindow)].box = {int(l), int(t), int(r), int(b)};
  setCursor(GetTrackerCursor(m_hitZone));
  Rect dirty = A;
  dirty.Inflate(5, 5);
  update(dirty.ToQRect());
  m_lastPoint = p;
}

// Ends the drag and takes the result from the edits, which mouseMoveEvent has kept in source
// pixels.
void ZEB_InputSetDlg::mouseReleaseEvent(QMouseEvent* e) {
  if (GuardShown() || m_editedWindow == -1 || !Edited() || e->button() != Qt::LeftButton) {
    CHostedPage::mouseReleaseEvent(e);
    return;
  }
  releaseMouse();
  m_dragMode = 0;
  InputRecord* in = Edited();
  PreCropWindow& w = in->preCrop[size_t(m_editedWindow)];
  const int W = in->IPBOARDCAPHACTSTD, H = in->IPBOARDCAPVACTSTD;
  const int hp = std::clamp(int(Edit(IDC_CROP_HPOS).GetValue()), 0, std::max(0, W));
  const int vp = std::clamp(int(Edit(IDC_CROP_VPOS).GetValue()), 0, std::max(0, H));
  // The size is limited by the position already clamped above, so the window ends inside the
  // picture.
  const int ha = std::clamp(int(Edit(IDC_CROP_HACT).GetValue()), 0, std::max(0, W - hp));
  const int va = std::clamp(int(Edit(IDC_CROP_VACT).GetValue()), 0, std::max(0, H - vp));
  if (WindowOverlaps({hp, vp, hp + ha, vp + va}, Windows(*in), m_editedWindow)) {
    // On an overlap the edits go back to the stored values, and LayoutWindowBoxes below recomputes
    // the box from the record, so the window jumps back to where it was.
    ShowWindowEdits(w);
  } else {
    w.IPBOARD4KHS = std::uint16_t(hp);
    w.IPBOARD4KVS = std::uint16_t(vp);
    w.IPBOARD4KHACT = std::uint16_t(ha);
    w.IPBOARD4KVACT = std::uint16_t(va);
    SendEditedWindow();
  }
  // Runs after either outcome, so the boxes match the record again. Passing false hides windows
  // that are off, except the edited one.
  LayoutWindowBoxes(false);
}
