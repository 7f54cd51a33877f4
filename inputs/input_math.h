#pragma once
// The arithmetic of the Input Setting page, free of widgets: EDID limits by
// pixel clock, the crop and pre-crop windows in source pixels and as drawn,
// parking corners, quarters, quick splits and the tiling the four windows form.
#include <array>
#include <cstdint>

#include "core/rect.h"

struct InputRecord;
struct PreCropWindow;

namespace zeb::inputs {

// ---- EDID ----------------------------------------------------------------------

struct EdidLimits {
  double clock = 165000000.0;  // pixel-clock limit, Hz
  int step = 2;                // HAct, HTotal and HSync are multiples of it
  int hBlank = 280;            // least horizontal blanking
  int vBlank = 20;
  bool cap4092 = true;         // HAct at most 4092
};
EdidLimits EdidLimitsFor(int type, int connector);
// The EDID set an input uses: 1 for a 4K board input on its HDMI connector, else 0.
int EdidSetOf(int type, int connector);

// The edits' values while the user types; the corrections lower them to what the clock allows.
struct EdidEdits {
  double hAct = 1920, vAct = 1080, rate = 60, hTotal = 2200, vTotal = 1125, hSync = 88, vSync = 5, gamma = 2.2;
};
void CorrectHAct(EdidEdits& e, const EdidLimits& l);
void CorrectVAct(EdidEdits& e, const EdidLimits& l);
void CorrectFrameRate(EdidEdits& e, const EdidLimits& l);
void CorrectHTotal(EdidEdits& e, const EdidLimits& l);
void CorrectVTotal(EdidEdits& e, const EdidLimits& l);
void CorrectHSync(EdidEdits& e, const EdidLimits& l);
// A real value stored x 100, rounded to the nearest unit (59.94 -> 5994).
std::uint16_t Hundredths(double value);
// Without "Advance" the totals, syncs and gamma follow from the active size.
void DeriveTiming(InputRecord& in, int set);
// The 19 bytes of the EDID command: slot, port, 0xFE, then the set's values.
std::array<std::uint8_t, 19> EdidPayload(const InputRecord& in, int set);

// ---- Crop and pre-crop windows ---------------------------------------------------

inline constexpr int kWindowOffSize = 256;
inline constexpr int kWindowMaxW = 1920, kWindowMaxH = 1080;

// A window counts as on while its HAct is above 256.
bool WindowOn(const PreCropWindow& w);
Rect WindowRect(const PreCropWindow& w);
// Scales a stored value from one reference size to another in 64 bits and keeps it in 0..limit.
std::uint16_t Rescale(int value, int to, int from, int limit);
// Brings the crop to the resolution W x H (a reference of 0 counts as W or H).
void RescaleCrop(InputRecord& in, int W, int H);
// The smallest crop size the page's edits take.
inline constexpr int kCropMinSize = 64;
// Makes the crop one the page's edits can show as it is, so that what they show
// is what a command sends: a size of 0 (no crop reported) becomes the whole
// picture; a smaller size than the edits take is raised to it, and the position
// keeps the crop inside the picture.
void FitCropToEdits(InputRecord& in, int W, int H);
// The same for a pre-crop window, whose size 0 is raised to the edits' least
// (it stays a window that is off).
void FitWindowToEdits(PreCropWindow& w, int W, int H);
// Brings a window to W x H (a reference of 0 x 0 counts as 1920 x 1080).
void RescaleWindow(PreCropWindow& w, int W, int H);
// The window as drawn in the area; an empty box for a resolution of 0.
Rect WindowBox(const Rect& area, const PreCropWindow& w, int W, int H);
// True when the candidate overlaps another window that is on (edges may touch);
// candidates 256 wide or high, or less, never overlap.
bool WindowOverlaps(const Rect& candidate, const std::array<PreCropWindow, 4>& windows, int edited);
// Switched off: 256 x 256 in its corner (A top left, B bottom left, C top right, D bottom right).
void ParkWindow(PreCropWindow& w, int index, int W, int H);
// Reset: its quarter (A top left, B top right, C bottom left, D bottom right).
void ResetWindow(PreCropWindow& w, int index, int W, int H);
enum class Split { Halves = 0, FourStrips = 1, TwoByTwo = 2 };
// The four windows of a quick split of the area (X, Y, CW, CH); precrop hands the
// pixels the divisions lose to the last column and row.
std::array<Rect, 4> QuickSplit(Split split, int X, int Y, int CW, int CH, bool precrop);
// Which quick splits the resolution allows.
std::array<bool, 3> QuickSplitsAllowed(int W, int H);
// The width and height the four windows cover when they form two by two, four rows
// or four columns; 0 x 0 otherwise.
struct Tiling {
  int width = 0, height = 0;
};
Tiling GetWindowsTiling(const std::array<PreCropWindow, 4>& windows);

}  // namespace zeb::inputs
