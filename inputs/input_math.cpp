/*
 * Computes the numbers behind the input settings without holding any state: each function works
 * only on the values and records passed to it. The EDID corrections take limits from EdidLimitsFor
 * and change one edited value at a time, raising a total when the active size outgrows it.
 * DeriveTiming and EdidPayload work on the stored record instead, the second packing what is
 * stored there into command bytes. The crop functions scale stored rectangles to a new resolution,
 * fit them inside the picture and map them to the drawing area. Scaling relies on the reference
 * size kept beside each rectangle, so that size is rewritten in the same call.
 */
#include "inputs/input_math.h"

#include <algorithm>
#include <cmath>

#include "core/records/board_records.h"
#include "core/text/text_utils.h"

namespace zeb::inputs {

// Any type other than the two named gets 165 MHz. Connector 1 has wider blanking and no 4092 cap:
// a 4K input there gets 594 MHz, step 4 and blanking 320, and on connector 0 it gets the same
// clock and step with blanking 280 and the cap.
EdidLimits EdidLimitsFor(int type, int connector) {
  EdidLimits l;
  l.clock = type == kInputType4K ? 594000000.0 : type == kInputTypeDisplayPort ? 280000000.0 : 165000000.0;
  l.step = type == kInputType4K ? 4 : 2;
  l.hBlank = connector == 1 ? 320 : 280;
  l.vBlank = 20;
  l.cap4092 = connector != 1;
  return l;
}

int EdidSetOf(int type, int connector) { return type == kInputType4K && connector == 0 ? 1 : 0; }

namespace {
int DownToStep(int v, int step) { return v - v % step; }
// A bound from a zero size or rate is no bound: the quotient is not finite.
int Bound(double v) { return std::isfinite(v) && v < 1e9 ? int(v) : 1000000000; }
}  // namespace

// Lowers the active width to what the clock leaves at the present height and rate, then to a
// multiple of the step: 1921 with step 2 becomes 1920. If the result is above the total, the total
// is raised to it plus the blanking, so the active part never exceeds the line.
void CorrectHAct(EdidEdits& e, const EdidLimits& l) {
  int v = int(e.hAct);
  int max = Bound(MaxHorizontalForClock(float(e.vAct), float(l.vBlank), float(l.hBlank), float(e.rate), l.clock));
  // The cap comes before the rounding; 4092 is a multiple of both 2 and 4, so a capped width stays
  // at 4092.
  if (l.cap4092 && max > 4092) max = 4092;
  v = DownToStep(std::min(v, max), l.step);
  if (v > e.hTotal) e.hTotal = v + l.hBlank;
  e.hAct = v;
}

void CorrectVAct(EdidEdits& e, const EdidLimits& l) {
  const int max = Bound(MaxVActiveForClock(float(e.hAct), float(l.vBlank), float(l.hBlank), float(e.rate), l.clock));
  const int v = std::min(int(e.vAct), max);
  if (v > e.vTotal) e.vTotal = v + l.vBlank;
  e.vAct = v;
}

void CorrectFrameRate(EdidEdits& e, const EdidLimits& l) {
  const int max = Bound(MaxFrameRateForClock(float(e.vAct), float(l.vBlank), float(l.hBlank), float(e.hAct), l.clock));
  // The limit has lost its fraction in Bound, so a clock limit of 59.97 lowers a rate of 59.94 to
  // 59.
  if (e.rate > max) e.rate = max;
}

void CorrectHTotal(EdidEdits& e, const EdidLimits& l) {
  const int hAct = int(e.hAct);
  int t = int(e.hTotal);
  // The line gets at least 96 pixels of blanking: with hAct 1920, a typed total of 2000 becomes
  // 2016. The clock limit is applied afterwards and wins over this minimum.
  if (t <= hAct + 96) t = hAct + 96;
  // The active width goes in where CorrectHAct passes the blanking, so the result is read as the
  // room left for blanking.
  const int maxBlank = Bound(MaxHorizontalForClock(float(e.vAct), float(l.vBlank), float(hAct), float(e.rate), l.clock));
  if (t - hAct > maxBlank) t = hAct + maxBlank;
  e.hTotal = DownToStep(t, l.step);
}

// Works as CorrectHTotal does, but the least blanking is l.vBlank and there is no step: 1080 lines
// with a blanking of 20 give at least 1100.
void CorrectVTotal(EdidEdits& e, const EdidLimits& l) {
  const int vAct = int(e.vAct);
  int t = int(e.vTotal);
  if (t <= vAct + l.vBlank) t = vAct + l.vBlank;
  const int maxBlank = Bound(MaxVBlankForClock(float(vAct), float(l.hBlank), float(e.hAct), float(e.rate), l.clock));
  if (t - vAct > maxBlank) t = vAct + maxBlank;
  e.vTotal = t;
}

// Rounds up, unlike the widths, which round down: with step 4, a sync of 89 becomes 92.
void CorrectHSync(EdidEdits& e, const EdidLimits& l) {
  const int v = int(e.hSync);
  if (v % l.step != 0) e.hSync = v + (l.step - v % l.step);
}

// Clamping before the cast makes large values stop at 65535 and negative ones at 0 instead of
// wrapping around.
std::uint16_t Hundredths(double value) { return std::uint16_t(std::clamp(std::lround(value * 100.0), 0L, 65535L)); }

// Overwrites the totals, syncs and gamma of one set from its active size. In the common case 1920
// x 1080 gives totals of 2200 x 1100, and gamma 220 stands for 2.20, stored times 100.
void DeriveTiming(InputRecord& in, int set) {
  int hb = 280, vb = 20, hsync = 64;
  if (in.IPBOARDTYPE == kInputType4K && in.IPBOARD4KPort == 1) {
    hb = 320, vb = 30;
    if (in.IPBOARD_EDIDHACT[set] > 4092) hsync = 88;
  }
  int hTotal = in.IPBOARD_EDIDHACT[set] + hb;
  // On DisplayPort the total is cut, not the active width: 3840 + 280 = 4120 is stored as 4090.
  if (in.IPBOARDTYPE == kInputTypeDisplayPort && hTotal > 4090) hTotal = 4090;
  in.IPBOARD_EDIDHTOTAL[set] = std::uint16_t(hTotal);
  in.IPBOARD_EDIDVTOTAL[set] = std::uint16_t(in.IPBOARD_EDIDVACT[set] + vb);
  in.IPBOARD_EDIDHSYNC[set] = std::uint16_t(hsync);
  in.IPBOARD_EDIDVSYNC[set] = 4;
  in.IPBOARD_EDIDGAMMA[set] = 220;
}

std::array<std::uint8_t, 19> EdidPayload(const InputRecord& in, int set) {
  std::array<std::uint8_t, 19> p{};
  p[0] = in.IPBOARDSLOT;
  p[1] = in.IPBOARDINDEX;
  p[2] = 0xFE;
  const std::uint16_t v[8] = {in.IPBOARD_EDIDHACT[set],   in.IPBOARD_EDIDVACT[set],  in.IPBOARD_EDIDFPS[set],
                              in.IPBOARD_EDIDGAMMA[set],  in.IPBOARD_EDIDHTOTAL[set], in.IPBOARD_EDIDHSYNC[set],
                              in.IPBOARD_EDIDVTOTAL[set], in.IPBOARD_EDIDVSYNC[set]};
  // Each value goes low byte first into two bytes from index 3 on. A width of 1920 (0x0780) puts
  // 0x80 in p[3] and 0x07 in p[4], and the eighth value ends at p[18].
  for (int k = 0; k < 8; ++k) {
    p[size_t(3 + 2 * k)] = std::uint8_t(v[k] & 0xFF);
    p[size_t(4 + 2 * k)] = std::uint8_t(v[k] >> 8);
  }
  return p;
}

bool WindowOn(const PreCropWindow& w) { return w.IPBOARD4KHACT > kWindowOffSize; }

Rect WindowRect(const PreCropWindow& w) {
  return {w.IPBOARD4KHS, w.IPBOARD4KVS, w.IPBOARD4KHS + w.IPBOARD4KHACT, w.IPBOARD4KVS + w.IPBOARD4KVACT};
}

// Multiplies before dividing, so 960 of 1920 scaled to 3840 gives exactly 1920; other quotients
// lose their fraction. The product of two 16-bit sizes can exceed an int, hence the 64 bits.
// Without a usable reference the value is only clamped, and a negative limit counts as 0.
std::uint16_t Rescale(int value, int to, int from, int limit) {
  if (from <= 0) return std::uint16_t(std::clamp(value, 0, std::max(0, limit)));
  const std::int64_t v = std::int64_t(value) * to / from;
  return std::uint16_t(std::clamp<std::int64_t>(v, 0, std::max(0, limit)));
}

void RescaleCrop(InputRecord& in, int W, int H) {
  const int rw = in.IPBOARDCAPHACTORG ? in.IPBOARDCAPHACTORG : W;
  const int rh = in.IPBOARDCAPVACTORG ? in.IPBOARDCAPVACTORG : H;
  in.IPBOARDCAPHS = Rescale(in.IPBOARDCAPHS, W, rw, W);
  in.IPBOARDCAPVS = Rescale(in.IPBOARDCAPVS, H, rh, H);
  // The sizes come after the positions because their limit is the room right of and below the new
  // position.
  in.IPBOARDCAPHACT = Rescale(in.IPBOARDCAPHACT, W, rw, W - in.IPBOARDCAPHS);
  in.IPBOARDCAPVACT = Rescale(in.IPBOARDCAPVACT, H, rh, H - in.IPBOARDCAPVS);
  // Storing the new reference makes a second call with the same W and H scale by one. Without it
  // the crop would be scaled again each time.
  in.IPBOARDCAPHACTORG = std::uint16_t(W);
  in.IPBOARDCAPVACTORG = std::uint16_t(H);
}

namespace {
// Position and size along one axis of a picture `full` wide: the size within
// the edits' least and the picture, the position keeping it inside.
void FitAxis(std::uint16_t& pos, std::uint16_t& act, int full) {
  if (full <= 0) return;
  // The lower bound is cut to the picture, since clamp needs its low end not above its high end.
  // In a picture 1920 wide, size 30 at 1900 becomes size 64 at 1856; a picture 40 wide gives size
  // 40.
  const int a = std::clamp<int>(act, std::min(kCropMinSize, full), full);
  pos = std::uint16_t(std::clamp<int>(pos, 0, full - a));
  act = std::uint16_t(a);
}
}  // namespace

void FitCropToEdits(InputRecord& in, int W, int H) {
  // An unreported size also resets the position, otherwise the whole picture would start off the
  // origin. This must precede FitAxis, which would raise 0 to 64.
  if (in.IPBOARDCAPHACT == 0 && W > 0) in.IPBOARDCAPHS = 0, in.IPBOARDCAPHACT = std::uint16_t(W);
  if (in.IPBOARDCAPVACT == 0 && H > 0) in.IPBOARDCAPVS = 0, in.IPBOARDCAPVACT = std::uint16_t(H);
  FitAxis(in.IPBOARDCAPHS, in.IPBOARDCAPHACT, W);
  FitAxis(in.IPBOARDCAPVS, in.IPBOARDCAPVACT, H);
}

void FitWindowToEdits(PreCropWindow& w, int W, int H) {
  FitAxis(w.IPBOARD4KHS, w.IPBOARD4KHACT, W);
  FitAxis(w.IPBOARD4KVS, w.IPBOARD4KVACT, H);
}

void RescaleWindow(PreCropWindow& w, int W, int H) {
  int sw = w.IPBOARD4KSTANDHACT, sh = w.IPBOARD4KSTANDVACT;
  // One missing half makes the pair useless as a reference, so both are replaced together.
  if (sw == 0 || sh == 0) sw = 1920, sh = 1080;
  w.IPBOARD4KHS = Rescale(w.IPBOARD4KHS, W, sw, W);
  w.IPBOARD4KVS = Rescale(w.IPBOARD4KVS, H, sh, H);
  w.IPBOARD4KHACT = Rescale(w.IPBOARD4KHACT, W, sw, W - w.IPBOARD4KHS);
  w.IPBOARD4KVACT = Rescale(w.IPBOARD4KVACT, H, sh, H - w.IPBOARD4KVS);
  w.IPBOARD4KSTANDHACT = std::uint16_t(W);
  w.IPBOARD4KSTANDVACT = std::uint16_t(H);
}

// The position is mapped over the free travel, not over the whole width. In an area 400 wide at
// left 0, a window of 1920 at 960 in a 3840 picture is 200 wide and starts at (400 - 200) * 960 /
// 1920 = 100. A window as wide as the picture has no travel, which would divide by zero, so it
// takes the area's edge.
Rect WindowBox(const Rect& area, const PreCropWindow& w, int W, int H) {
  if (W <= 0 || H <= 0 || area.IsEmpty()) return {};
  const double aw = area.Width(), ah = area.Height();
  const int hAct = std::min<int>(w.IPBOARD4KHACT, W), vAct = std::min<int>(w.IPBOARD4KVACT, H);
  const double bw = aw * hAct / W, bh = ah * vAct / H;
  const int left = hAct == W ? area.left : int((aw - bw) * w.IPBOARD4KHS / (W - hAct) + area.left);
  const int top = vAct == H ? area.top : int((ah - bh) * w.IPBOARD4KVS / (H - vAct) + area.top);
  return {left, top, int(left + bw), int(top + bh)};
}

bool WindowOverlaps(const Rect& candidate, const std::array<PreCropWindow, 4>& windows, int edited) {
  if (candidate.Width() <= kWindowOffSize || candidate.Height() <= kWindowOffSize) return false;
  for (int j = 0; j < 4; ++j)
    if (j != edited && WindowOn(windows[size_t(j)]) && !candidate.Intersect(WindowRect(windows[size_t(j)])).IsEmpty())
      return true;
  return false;
}

// At 3840 x 2160, D goes to 3584, 1904. The maximum with 0 keeps a picture narrower or lower than
// 256 from giving a negative position.
void ParkWindow(PreCropWindow& w, int index, int W, int H) {
  w.IPBOARD4KHS = std::uint16_t(index == 2 || index == 3 ? std::max(0, W - kWindowOffSize) : 0);
  w.IPBOARD4KVS = std::uint16_t(index == 1 || index == 3 ? std::max(0, H - kWindowOffSize) : 0);
  w.IPBOARD4KHACT = w.IPBOARD4KVACT = kWindowOffSize;
}

void ResetWindow(PreCropWindow& w, int index, int W, int H) {
  w.IPBOARD4KHS = std::uint16_t(index % 2 ? W / 2 : 0);
  w.IPBOARD4KVS = std::uint16_t((index / 2) * H / 2);
  w.IPBOARD4KHACT = std::uint16_t(W / 2);
  w.IPBOARD4KVACT = std::uint16_t(H / 2);
}

std::array<Rect, 4> QuickSplit(Split split, int X, int Y, int CW, int CH, bool precrop) {
  std::array<Rect, 4> out{};
  for (int i = 0; i < 4; ++i) {
    const int odd = i % 2;
    int x = X, y = Y, w = 0, h = 0;
    switch (split) {
      // Only the first two windows take part; the other two get 256 x 256, which WindowOn counts
      // as off. With precrop a width of 1921 splits into 960 and 961.
      case Split::Halves:
        x = X + (odd * CW) / 2;
        w = i < 2 ? CW / 2 : kWindowOffSize;
        h = i < 2 ? CH : kWindowOffSize;
        if (precrop && i == 1) w += CW % 2;
        break;
      case Split::FourStrips:
        x = X + i * CW / 4;
        w = CW / 4;
        h = CH;
        if (precrop && i == 3) w += CW % 4;
        break;
      case Split::TwoByTwo:
        x = X + (odd * CW) / 2;
        y = Y + (i / 2) * CH / 2;
        w = CW / 2;
        h = CH / 2;
        if (precrop && odd) w += CW % 2;
        if (precrop && i >= 2) h += CH % 2;
        break;
    }
    out[size_t(i)] = {x, y, x + w, y + h};
  }
  return out;
}

std::array<bool, 3> QuickSplitsAllowed(int W, int H) {
  // A width of 0 gives nothing to judge by, so no split is ruled out.
  if (W == 0) return {true, true, true};
  return {W / 2 <= 3840, W / 4 <= 2048, W / 2 <= 3840 && H / 2 <= 1080};
}

// Compares edges exactly, so a gap or overlap of one pixel along a row of columns yields 0 x 0.
// Four windows of 960 x 1080 at x = 0, 960, 1920 and 2880 give 3840 x 1080.
Tiling GetWindowsTiling(const std::array<PreCropWindow, 4>& win) {
  const auto x = [&](int i) { return int(win[size_t(i)].IPBOARD4KHS); };
  const auto y = [&](int i) { return int(win[size_t(i)].IPBOARD4KVS); };
  const auto w = [&](int i) { return int(win[size_t(i)].IPBOARD4KHACT); };
  const auto h = [&](int i) { return int(win[size_t(i)].IPBOARD4KVACT); };
  if (x(1) == x(0) + w(0) && y(2) == y(0) + h(0) && x(3) == x(0) + w(0) && y(3) == y(0) + h(0))
    return {w(0) + w(1), h(0) + h(2)};
  if (x(0) == x(1) && x(1) == x(2) && x(2) == x(3) && y(1) == y(0) + h(0) && y(2) == y(1) + h(1) && y(3) == y(2) + h(2))
    return {w(0), h(0) + h(1) + h(2) + h(3)};
  if (y(0) == y(1) && y(1) == y(2) && y(2) == y(3) && x(1) == x(0) + w(0) && x(2) == x(1) + w(1) && x(3) == x(2) + w(2))
    return {w(0) + w(1) + w(2) + w(3), h(0)};
  return {};
}

}  // namespace zeb::inputs
