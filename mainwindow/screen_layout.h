#pragma once
// Where the main window's bars, pages and panels lie on one monitor or two.
// Pure geometry: from the monitors, the dual-screen flag, the collapse state,
// the main window's rectangle and the page of each screen to the list of steps
// the main window carries out (moves, panel mode, sizes, invalidations). All
// divisions truncate toward zero.
//
// Monitor 1 is the primary monitor. The formulas are written for monitor 1 at
// the origin of the screen coordinates; on X the primary monitor may lie
// elsewhere, so the monitors are taken relative to monitor 1 and the results
// that are in screen coordinates (main window, lock screen, status strip) are
// moved back.
#include <vector>

#include "core/rect.h"

namespace zeb::layout {

inline constexpr int kBarWidth = 237;
inline constexpr int kCollapsedBarWidth = 22;
inline constexpr int kMinStripWidth = 345;
inline constexpr int kButtonWidth = 215;
inline constexpr int kButtonGap = 14;
inline constexpr int kCollapseSize = 20;

// The windows the layout places.
enum class Win {
  MainWindow, LockScreen, StatusStrip,
  Project, Destination, Output, Layer, Presets, InputSetting, AuxSetting, Transition, ColorKeyer, Background,
  LayerTemplate, Misc,
  MainLayer, InputsPanel, OutputInfo, LayerInfo,
};
// The page window of a PAGE_ index; Win::MainWindow for PAGE_NONE or an index out of range.
Win PageWin(int page);

struct Step {
  enum Kind { Move, PanelMode, SendSize, Invalidate, UpdateCanvasArea, RedrawSubPages } kind;
  Win win = Win::MainWindow;
  Rect rect;      // Move
  int value = 0;  // PanelMode
  friend bool operator==(const Step&, const Step&) = default;
};

// The derived areas of one screen.
struct Areas {
  Rect P, I, C, R, D, K, E;
  int w = 0;
};
// From a page area P and the inner area I.
Areas AreasOf(const Rect& P, const Rect& I);

struct Input {
  Rect m1, m2;           // monitors (screen coordinates); m2 empty when there is none
  bool dualFlag = true;  // the main window's dual-screen flag
  bool collapsed = false;
  Rect window;           // the main window's rectangle (screen coordinates); client = window size
  int page1 = 255, page2 = 255;
};

inline bool IsDual(const Input& in) { return !in.m2.IsEmpty() && in.dualFlag; }

// RecalcLayout (screens 0 = screen 1, 1 = screen 2, 2 = both).
std::vector<Step> Recalc(const Input& in, int screens, bool repaint);

// The page bars and the collapse button (client coordinates).
struct Bars {
  Rect bar1[12];
  bool bar2Placed = false;
  Rect bar2[12];
  Rect collapse;
};
Bars PageBars(const Input& in);

// The bar backgrounds the main window paints (client coordinates), one or two.
std::vector<Rect> BarBackgrounds(const Input& in, int clientHeight);

// Where the steps last move a window; empty when they do not move it.
Rect Placed(const std::vector<Step>& steps, Win win);

}  // namespace zeb::layout
