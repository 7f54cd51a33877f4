/*
 * Works out the numbers for drawing a machine state, without touching a widget. CalcExtents finds
 * how far the chosen blocks reach, and FitScale turns that reach into one scale for both banks.
 * ShiftAuxX then uses the scale to move AUX items into the right half. LayerSourceCrop picks the
 * part of an input picture that belongs to a layer, and FitLiveViewer places a video window. The
 * functions keep no state, so results depend on the arguments alone, apart from the resolution
 * class asked of CSystemContext.
 */
#include "presets/preset_canvas.h"

#include <algorithm>
#include <cstdint>

#include "core/panel/panel_keys.h"
#include "core/system_context.h"

namespace zeb::presets {

namespace {

// Largest right / bottom edge of one block's enabled outputs and first `layers` open layers.
void BlockExtents(const DisplayBlock& b, int layers, std::uint32_t& right, std::uint32_t& bottom) {
  // Edges are summed in 64 bits so that a position plus a size cannot wrap. Starting from 0 gives
  // a block with nothing enabled an extent of 0.
  std::int64_t r = 0, d = 0;
  for (const OutputRecord& o : b.outputs) {
    if (!o.OUTPUTONOFF) continue;
    r = std::max<std::int64_t>(r, std::int64_t(o.OUTPUTHS) + o.OUTPUTHACT);
    d = std::max<std::int64_t>(d, std::int64_t(o.OUTPUTVS) + o.OUTPUTVACT);
  }
  for (int i = 0; i < layers; ++i) {
    const LayerRecord& l = b.layers[i];
    if (!l.VSONOFF) continue;
    r = std::max<std::int64_t>(r, std::int64_t(l.VSHS) + l.VSHACT);
    d = std::max<std::int64_t>(d, std::int64_t(l.VSVS) + l.VSVACT);
  }
  // The lower bound is already 0 from the start value, so only the top needs clamping before the
  // narrowing cast.
  right = std::uint32_t(std::min<std::int64_t>(r, UINT32_MAX));
  bottom = std::uint32_t(std::min<std::int64_t>(d, UINT32_MAX));
}

// a * b / c with the product formed first (wide enough for any 16-bit sizes).
int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) { return c == 0 ? 0 : int(a * b / c); }

}  // namespace

// The result points into the caller's array and is valid only as long as that state is.
const DisplayBlock* PreviewBlockOf(int32_t choice, const DisplayBlock (&blocks)[MachineState::kBlocks]) {
  if (choice == 0) return &blocks[1];
  if (choice == 1) return &blocks[0];
  return nullptr;
}

PresetExtents CalcExtents(const MachineState& s, bool drawMain, bool drawAux) {
  PresetExtents e;
  // A bank that is not drawn, or has no preview block, keeps edges of 0 and so cannot influence
  // the common scale.
  if (drawMain)
    if (const DisplayBlock* b = PreviewBlockOf(s.mainProgramBlock, s.mainBlocks))
      BlockExtents(*b, DisplayBlock::kLayers, e.mainRight, e.mainBottom);
  if (drawAux)
    if (const DisplayBlock* b = PreviewBlockOf(s.auxProgramBlock, s.auxBlocks))
      BlockExtents(*b, kAuxLayers, e.auxRight, e.auxBottom);
  return e;
}

bool FitScale(std::uint32_t maxX, std::uint32_t maxY, int canvasW, int canvasH, float& scale) {
  // Ten pixels come off the width before halving: a canvas 1010 wide gives each bank 500.
  const float half = float(canvasW - 10) / 2.0f;
  if (maxY == 0 || half <= 0 || canvasH <= 0) return false;
  // The tighter direction decides. With 3840 x 1080 into 500 x 300, 3.56 exceeds 1.67, so the
  // scale is 3840 / 500 = 7.68 and the height takes about 141 of the 300 pixels.
  if (float(maxX) / float(maxY) > half / float(canvasH)) scale = float(maxX) / half;
  else scale = float(maxY) / float(canvasH);
  return true;
}

int ShiftAuxX(int x, int stripWidth, float scale) {
  // The offset is in canvas pixels, hence the factor: strip 1000 wide at scale 4 adds 504 * 4 =
  // 2016 device pixels.
  return static_cast<int>(float(x) + float(stripWidth / 2 + 4) * scale);
}

LayerCrop LayerSourceCrop(const LayerRecord& l, const InputRecord& in, bool liveCanvas) {
  LayerCrop out;
  const int wi = in.IPBOARDCAPHACTSTD, hi = in.IPBOARDCAPVACTSTD;
  // Without a captured size there is nothing to scale by, and the unset result tells the caller to
  // leave the cell's source alone.
  if (wi == 0 || hi == 0) return out;
  const bool dp = in.IPBOARDTYPE == kInputTypeDisplayPort;
  const int area = l.VSAREA;
  // A DisplayPort input's part: a wide picture is shown as two halves, area 1 the right one.
  int wp = wi, hp = hi, ox0 = 0, oy0 = 0;
  // The part computed here is used only by the DisplayPort branches below. In class 1 a width of
  // 3840 gives parts of 1920, with area 1 starting at 1920.
  switch (CSystemContext::GetResolutionClass(std::uint16_t(wi), std::uint16_t(hi))) {
    case 1:
      wp = wi / 2;
      if (area == 1) ox0 = wp;
      break;
    case 2: wp = 1920, hp = 1080; break;
    default: break;
  }
  auto set = [&](Rect reference, Rect crop) {
    out.set = true;
    out.reference = reference;
    out.crop = crop;
    return out;
  };
  const Rect cropWindow{in.IPBOARDCAPHS, in.IPBOARDCAPVS, in.IPBOARDCAPHS + in.IPBOARDCAPHACT,
                        in.IPBOARDCAPVS + in.IPBOARDCAPVACT};
  // Zoom takes precedence over the input's own crop window, and its rectangles are relative to the
  // zoom's original size instead of the captured size.
  if (l.VSZOOMONOFF) {
    const Rect reference{0, 0, l.VSZOOMHORG, l.VSZOOMVORG};
    int ox, oy, zx, zy, zw, zh;
    if (dp) {
      // With wi 3840, wp 1920 and ox0 1920 the offset becomes 960. A zoom start of 400 shrinks to
      // 200, so the crop begins at 1160.
      ox = MulDiv(ox0, wp, wi), oy = MulDiv(oy0, hp, hi);
      zx = MulDiv(l.VSZOOMHS, wp, wi), zy = MulDiv(l.VSZOOMVS, hp, hi);
      zw = MulDiv(l.VSZOOMHACT, wp, wi), zh = MulDiv(l.VSZOOMVACT, hp, hi);
    } else if (area >= 1 && area <= 4) {
      const PreCropWindow& p = in.preCrop[area - 1];
      const int fx = liveCanvas ? 1920 : p.IPBOARD4KHACT, fy = liveCanvas ? 1080 : p.IPBOARD4KVACT;
      ox = MulDiv(p.IPBOARD4KHS, fx, wi), oy = MulDiv(p.IPBOARD4KVS, fy, hi);
      zx = MulDiv(l.VSZOOMHS, fx, wi), zy = MulDiv(l.VSZOOMVS, fy, hi);
      zw = MulDiv(l.VSZOOMHACT, fx, wi), zh = MulDiv(l.VSZOOMVACT, fy, hi);
    } else if (area == 0) {
      return set(reference, {l.VSZOOMHS, l.VSZOOMVS, l.VSZOOMHS + l.VSZOOMHACT, l.VSZOOMVS + l.VSZOOMVACT});
    } else {
      return out;
    }
    return set(reference, {zx + ox, zy + oy, zx + ox + zw, zy + oy + zh});
  }
  const Rect reference{0, 0, wi, hi};
  // An enabled crop window replaces the half chosen by the area.
  if (dp) return set(reference, in.IPBOARDCAPONOFF ? cropWindow : Rect{ox0, 0, ox0 + wp, hp});
  if (area >= 1 && area <= 4) {
    const PreCropWindow& p = in.preCrop[area - 1];
    return set(reference, {p.IPBOARD4KHS, p.IPBOARD4KVS, p.IPBOARD4KHS + p.IPBOARD4KHACT, p.IPBOARD4KVS + p.IPBOARD4KVACT});
  }
  if (area == 0) return set(reference, in.IPBOARDCAPONOFF ? cropWindow : reference);
  return out;
}

Rect FitLiveViewer(float busW, float busH, float availW, float availH, const Rect& area) {
  const float left = float(area.left + 6), top = float(area.top + 4);
  // A missing size would divide by zero below. Negative room counts as 0, so the rectangle never
  // turns inside out.
  if (busW <= 0 || busH <= 0 || availW <= 0 || availH <= 0)
    return {int(left), int(top), int(left + std::max(availW, 0.0f)), int(top + std::max(availH, 0.0f))};
  if (busW / busH > availW / availH) {
    const float h = busH * availW / busW;
    const float y = top + (availH - h) / 2;
    return {int(left), int(y), int(left + availW), int(y + h)};
  }
  const float w = busW * availH / busH;
  const float x = left + (availW - w) / 2;
  return {int(x), int(top), int(x + w), int(top + availH)};
}

QString SlotTitle(int preset, const QString& name) {
  // Both numbers count from 1: with 30 presets a page, preset 31 is page 2, key 2.
  const int page = preset / zeb::kPresetsPerPage + 1, key = preset % zeb::kPresetsPerPage + 1;
  const QString head = QStringLiteral("Page:%1     Preset:%2 - ").arg(page).arg(key);
  // The name is appended rather than passed to arg, so a percent sign in it stays as typed.
  return name.isEmpty() ? head + QString::number(key) : head + name;
}

}  // namespace zeb::presets
