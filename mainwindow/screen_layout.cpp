/*
 * Turns monitor rectangles and page numbers into an ordered list of window steps, without touching
 * a window itself. Recalc brings the monitors to an origin at monitor 1, works out a rectangle per
 * screen, cuts it into areas with AreasOf and lets PlacePage or PlaceSecondPage append the steps
 * for the page shown. PageBars and BarBackgrounds repeat the same choice between single, stacked
 * and side-by-side monitors for the buttons and the painted bars, so a change to one of these
 * cases has to be made in all three functions. No state is kept between calls.
 */
#include "mainwindow/screen_layout.h"

#include <algorithm>

namespace zeb::layout {

namespace {

// PAGE_ indexes (mainwindow/main_window_ids.h) in table order.
constexpr Win kPageWins[12] = {Win::Project,      Win::Destination, Win::Output,     Win::Layer,
                               Win::Presets,      Win::InputSetting, Win::AuxSetting, Win::Transition,
                               Win::ColorKeyer,   Win::Background,  Win::LayerTemplate, Win::Misc};

Rect Deflate(const Rect& r, int l, int t, int rr, int b) { return {r.left + l, r.top + t, r.right - rr, r.bottom - b}; }

Rect Shift(Rect r, int dx, int dy) {
  r.Offset(dx, dy);
  return r;
}

// Monitors one above the other (their columns overlap). The side-by-side
// rules would put screen 2 right of monitor 1, where there is no monitor: here
// the window spans both monitors' rectangles and each screen takes its
// monitor's own rectangle in it.
bool Stacked(const Rect& m1, const Rect& m2) { return m2.left < m1.right && m2.right > m1.left; }

Rect Bounds(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Collects the steps in the order of the calls. That order is part of the result: Recalc returns
// the list as it was built, and Placed lets a later move win.
struct Out {
  std::vector<Step> steps;
  void Move(Win w, const Rect& r) { steps.push_back({Step::Move, w, r, 0}); }
  void Mode(int m) { steps.push_back({Step::PanelMode, Win::InputsPanel, {}, m}); }
  void Size(Win w) { steps.push_back({Step::SendSize, w, {}, 0}); }
  void Inv(Win w) { steps.push_back({Step::Invalidate, w, {}, 0}); }
  void Canvas() { steps.push_back({Step::UpdateCanvasArea, Win::MainLayer, {}, 0}); }
  void SubPages() { steps.push_back({Step::RedrawSubPages, Win::Misc, {}, 0}); }
};

// The page table: places the page of one screen and what it shares the area with.
void PlacePage(Out& o, int page, const Areas& a, bool repaint, bool dual) {
  switch (page) {
    case 0: case 1: case 7: case 9: case 10:
      o.Move(PageWin(page), a.P);
      if (repaint) o.Inv(PageWin(page));
      break;
    case 2:  // OUTPUT
      o.Move(Win::MainLayer, a.C);
      o.Move(Win::Output, a.P);
      o.Move(Win::OutputInfo, a.D);
      if (repaint) {
        o.Inv(Win::OutputInfo);
        o.Canvas();
        o.Inv(Win::Output);
      }
      break;
    case 3:  // LAYER
      // The panel mode goes out before the panel is moved and sized, so the size message finds the
      // panel already in its new mode.
      o.Mode(1);
      o.Move(Win::Layer, a.P);
      o.Move(Win::MainLayer, a.C);
      o.Move(Win::InputsPanel, a.R);
      o.Size(Win::InputsPanel);
      o.Move(Win::LayerInfo, a.D);
      o.Canvas();
      // On a single monitor the inputs panel is invalidated even when no repaint was asked for.
      if (repaint || !dual) o.Inv(Win::InputsPanel);
      if (repaint) {
        o.Inv(Win::Layer);
        o.Inv(Win::LayerInfo);
      }
      break;
    case 4:  // PRESETS
      o.Move(Win::Presets, a.P);
      o.Size(Win::Presets);
      if (repaint) o.Inv(Win::Presets);
      break;
    case 5:  // INPUT SETTING
      o.Move(Win::InputSetting, a.P);
      // The one page that uses panel mode 0: here the inputs panel gets the wide area E instead of
      // the narrow strip R.
      o.Mode(0);
      o.Move(Win::InputsPanel, a.E);
      o.Size(Win::InputsPanel);
      if (repaint) {
        o.Inv(Win::InputSetting);
        o.Inv(Win::InputsPanel);
      }
      break;
    case 6:  // AUX
      o.Mode(1);
      o.Move(Win::InputsPanel, a.R);
      o.Size(Win::InputsPanel);
      // Both info windows get the same rectangle; the layout does not choose which of them shows.
      o.Move(Win::OutputInfo, a.D);
      o.Move(Win::LayerInfo, a.D);
      o.Move(Win::AuxSetting, a.P);
      if (repaint) {
        o.Inv(Win::InputsPanel);
        o.Inv(Win::AuxSetting);
        o.Inv(Win::LayerInfo);
        o.Inv(Win::OutputInfo);
      }
      break;
    case 8:  // COLOR KEYER
      // With two monitors the canvas area is updated on every call, with one monitor only on a
      // repaint.
      if (!dual) {
        o.Move(Win::MainLayer, a.K);
        o.Move(Win::ColorKeyer, a.P);
      } else {
        o.Move(Win::ColorKeyer, a.P);
        o.Move(Win::MainLayer, a.K);
        o.Canvas();
      }
      if (repaint) {
        o.Inv(Win::ColorKeyer);
        if (!dual) o.Canvas();
      }
      break;
    case 11:  // MISC
      o.Move(Win::Misc, a.P);
      o.Mode(1);
      o.Move(Win::InputsPanel, a.R);
      o.Size(Win::InputsPanel);
      if (repaint) {
        o.SubPages();
        if (!dual) o.Inv(Win::InputsPanel);
      }
      break;
    default:  // PAGE_NONE
      break;
  }
}

// Screen 2 holds only the pages allowed there: PRESETS is sized and may be
// invalidated, the others are only placed.
void PlaceSecondPage(Out& o, int page, const Areas& a, bool repaint) {
  // Must come before PageWin, which answers MainWindow for a bad index: the move below would then
  // shrink the main window to a page area.
  if (page < 0 || page >= 12) return;
  o.Move(PageWin(page), a.P);
  if (page == 4) {
    o.Size(Win::Presets);
    if (repaint) o.Inv(Win::Presets);
  }
}

}  // namespace

Win PageWin(int page) { return page >= 0 && page < 12 ? kPageWins[page] : Win::MainWindow; }

Areas AreasOf(const Rect& P, const Rect& I) {
  Areas a;
  a.P = P;
  a.I = I;
  a.w = std::max(kMinStripWidth, I.Width() / 5);
  a.C = {I.left, I.top, I.right - a.w, I.bottom - I.Height() / 5};
  a.R = {I.right - a.w + 4, I.top, I.right, I.bottom};
  a.D = {a.C.left, a.C.bottom, a.C.right, I.bottom};
  a.K = {I.left, I.top, I.right, I.bottom - I.Height() / 3};
  a.E = {I.left, I.top, I.right, I.bottom - I.Height() / 5};
  return a;
}

std::vector<Step> Recalc(const Input& input, int screens, bool repaint) {
  Out o;
  // Monitor 1 at the origin.
  const int ox = input.m1.left, oy = input.m1.top;
  const Rect m1 = Shift(input.m1, -ox, -oy);
  const Rect m2 = Shift(input.m2, -ox, -oy);
  Rect window = Shift(input.window, -ox, -oy);

  if (!IsDual(input)) {
    // Compares the size alone: a window of the right size at another place is not moved, and the
    // status strip follows its actual corner.
    if (window.Width() != m1.Width() || window.Height() != m1.Height()) {
      window = m1;
      o.Move(Win::MainWindow, Shift(m1, ox, oy));
    }
    o.Move(Win::LockScreen, Shift(m1, ox, oy));
    const int b = input.collapsed ? kCollapsedBarWidth : kBarWidth;
    const Rect client{0, 0, window.Width(), window.Height()};
    const Rect P{client.left + b, client.top, client.right, client.bottom};
    const Rect I = Deflate({window.left + b, window.top, window.right, window.bottom}, 0, 36, 4, 4);
    const Areas a = AreasOf(P, I);
    // The status strip is a popup: screen coordinates (the client lies at the window's corner).
    o.Move(Win::StatusStrip, Shift({P.left + 350, P.top + 1, P.right - 32, P.top + 32}, window.left + ox, window.top + oy));
    // On a 1920 by 1080 monitor at the origin with the full bar, the strip has just been placed at
    // {587, 1, 1888, 32}.
    o.Inv(Win::StatusStrip);
    // The screens argument plays no part with one monitor: page 1 is placed whatever its value.
    PlacePage(o, input.page1, a, repaint, false);
    return o.steps;
  }

  const bool left = m2.left < m1.left, above = m2.top < m1.top;
  const bool stacked = Stacked(m1, m2);
  Rect U, S1, S2;
  int dx, dy;  // from the window's client to monitor 1's screen coordinates: subtract
  if (stacked) {
    // Example: monitor 2 of 1920 by 1080 directly above an equal monitor 1 gives U = {0, -1080,
    // 1920, 1080}, S2 = {0, 0, 1920, 1080}, S1 = {0, 1080, 1920, 2160} and dy = 1080.
    U = Bounds(m1, m2);
    S1 = Shift(m1, -U.left, -U.top);
    S2 = Shift(m2, -U.left, -U.top);
    dx = -U.left, dy = -U.top;
  } else {
    U.left = std::min(m1.left, m2.left);
    // The width is the sum of both monitors, so a gap between them would not be counted.
    U.right = U.left + m1.Width() + m2.Width();
    U.top = std::min(m1.top, m2.top);
    U.bottom = std::max(m1.bottom, m2.bottom);
    // With two monitors 1920 wide and the second on the left, S2 runs from -1 to 1919 and S1 from
    // 1919 to 3839. With the second on the right, S1 runs from -1 to 1920 and S2 from 1919 to
    // 3839.
    if (left) S2.left = -1, S2.right = -1 + m2.Width();
    else S2.left = m1.right - 1, S2.right = m1.right - 1 + m2.Width();
    if (above) S2.top = -1, S2.bottom = -1 + m2.Height();
    else S2.top = m2.top - 1, S2.bottom = m2.bottom;
    if (left) S1.left = m2.Width() - 1, S1.right = m2.Width() - 1 + m1.Width();
    else S1.left = m1.left - 1, S1.right = m1.right;
    if (above) S1.top = m1.top - m2.top, S1.bottom = m1.top - m2.top + m1.Height();
    else S1.top = m1.top, S1.bottom = m1.bottom;
    dx = left ? m2.Width() : 0, dy = above ? m1.top - m2.top : 0;
  }
  // Stacked monitors compare the whole rectangle, side-by-side ones just width and height.
  const bool moved = stacked ? !(window == U) : window.Width() != U.Width() || window.Height() != U.Height();
  if (moved) {
    window = U;
    o.Move(Win::MainWindow, Shift(U, ox, oy));
  }
  o.Move(Win::LockScreen, Shift(U, ox, oy));

  // Screen 2 keeps the full bar width; the collapse state acts on screen 1 alone.
  const Rect P2{S2.left + kBarWidth, S2.top, S2.right, S2.bottom};
  const Areas a2 = AreasOf(P2, Deflate(P2, 0, 36, 4, 4));
  // Screen 2 goes into the list first, so if both screens name the same page, the later move for
  // screen 1 decides where it ends up.
  if (screens == 1 || screens == 2) PlaceSecondPage(o, input.page2, a2, repaint);

  const int b1 = input.collapsed ? kCollapsedBarWidth : kBarWidth;
  const Rect P1{S1.left + b1, S1.top, S1.right, S1.bottom};
  const Areas a1 = AreasOf(P1, Deflate(P1, 0, 36, 4, 4));
  o.Move(Win::StatusStrip,
         Shift({P1.left - dx + 350, P1.top - dy + 1, P1.right - dx - 32, P1.top - dy + 30}, ox, oy));
  o.Inv(Win::StatusStrip);
  // Reached after the status strip has been placed, so a layout of screen 2 alone still refreshes
  // the strip.
  if (screens == 1) return o.steps;
  PlacePage(o, input.page1, a1, repaint, true);
  return o.steps;
}

Bars PageBars(const Input& input) {
  Bars bars;
  const int ox = input.m1.left, oy = input.m1.top;
  const Rect m1 = Shift(input.m1, -ox, -oy);
  const Rect m2 = Shift(input.m2, -ox, -oy);
  // The window in client coordinates: the client fills the frameless window.
  const Rect W{0, 0, input.window.Width(), input.window.Height()};
  const bool dual = IsDual(input);
  // Testing dual first matters: an absent monitor 2 is an empty rectangle, which the shift by ox
  // could push to negative x and make look like a left neighbour.
  const bool left = dual && m2.left < m1.left, above = dual && m2.top < m1.top;
  const bool stacked = dual && Stacked(m1, m2);
  const Rect U = Bounds(m1, m2);
  // For a height of 1080: 1048 / 12 = 87, less the gap of 14, gives buttons 73 high. The first
  // spans y 32 to 105 and the twelfth 989 to 1062.
  const int h1 = (m1.Height() - 32) / 12 - 14;
  const int x1 = stacked ? m1.left - U.left + 2 : left ? m2.Width() + 2 : W.left + 2;
  const int y1 = stacked ? m1.top - U.top + 32 : above ? m1.top - m2.top + 32 : W.top + 32;
  for (int i = 0, y = y1; i < 12; ++i, y += h1 + kButtonGap) bars.bar1[i] = {x1, y, x1 + kButtonWidth, y + h1};
  if (dual) {
    bars.bar2Placed = true;
    const int h2 = (m2.Height() - 32) / 12 - 14;
    // Bar 2 starts right at its screen's edge, without the inset of 2 that bar 1 has.
    const int x2 = stacked ? m2.left - U.left : left ? 0 : m1.right;
    const int y2 = stacked ? m2.top - U.top + 32 : above ? W.top + 32 : m2.top + 32;
    for (int i = 0, y = y2; i < 12; ++i, y += h2 + kButtonGap) bars.bar2[i] = {x2, y, x2 + kButtonWidth, y + h2};
  }
  const int y0 = stacked ? m1.top - U.top : above ? m1.top - m2.top : W.top;
  // Just right of the buttons and centred on the height of monitor 1: x1 = 2 and a height of 1080
  // give a corner at 219, 530.
  const int cx = x1 + 217, cy = y0 + m1.Height() / 2 - 10;
  bars.collapse = {cx, cy, cx + kCollapseSize, cy + kCollapseSize};
  return bars;
}

std::vector<Rect> BarBackgrounds(const Input& input, int clientHeight) {
  const int ox = input.m1.left, oy = input.m1.top;
  const Rect m1 = Shift(input.m1, -ox, -oy);
  const Rect m2 = Shift(input.m2, -ox, -oy);
  // The one case that uses clientHeight; with two monitors the heights come from the monitors.
  if (!IsDual(input)) return {Rect{0, 0, kBarWidth, clientHeight}};
  const bool left = m2.left < m1.left, above = m2.top < m1.top;
  if (Stacked(m1, m2)) {
    const Rect U = Bounds(m1, m2);
    const Rect s1 = Shift(m1, -U.left, -U.top), s2 = Shift(m2, -U.left, -U.top);
    return {Rect{s1.left, s1.top, s1.left + kBarWidth, s1.bottom}, Rect{s2.left, s2.top, s2.left + kBarWidth, s2.bottom}};
  }
  Rect s1, s2;
  // With monitor 2 on the left and 1920 wide, bar 1 covers x 1919 to 2156, which is 237 pixels.
  if (left) s1.left = m2.Width() - 1, s1.right = m2.Width() + 236;
  else s1.left = m1.left, s1.right = kBarWidth;
  if (above) s1.top = m1.top - m2.top - 1, s1.bottom = s1.top + m1.Height();
  else s1.top = m1.top, s1.bottom = m1.bottom;
  if (left) s2.left = 0, s2.right = kBarWidth;
  else s2.left = m1.right - 1, s2.right = m1.right + kBarWidth;
  if (above) s2.top = 0, s2.bottom = m2.Height();
  else s2.top = m2.top - 1, s2.bottom = m2.bottom;
  return {s1, s2};
}

Rect Placed(const std::vector<Step>& steps, Win win) {
  Rect r;
  // Runs to the end of the list instead of stopping at the first match, so a later move replaces
  // an earlier one.
  for (const Step& s : steps)
    if (s.kind == Step::Move && s.win == win) r = s.rect;
  return r;
}

}  // namespace zeb::layout
