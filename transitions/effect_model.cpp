// The transition effects page's arithmetic: areas, clamps, records, layout.
#include "transitions/effect_model.h"

#include <algorithm>

namespace zeb::transitions {

int EffectForKey(int key) {
  switch (key) {
    case 119: return 1;
    case 128: return 2;
    case 120: return 3;
    case 129: return 4;
    case 121: return 5;
    case 130: return 6;
    // Key 122 has no case of its own: the default already gives its 0, so a caller cannot tell
    // that key from one that chooses no effect.
    default: return 0;
  }
}

AreaTable::AreaTable() {
  // Entry 7 keeps the zeros of its initialisers, so records written in mode 0 or 1 carry an empty
  // area until ComputeCommonAreas has filled it.
  for (int o = 0; o < kOutputs; ++o)
    for (int e = 0; e < kEffects; ++e) SetFull(o, e);
}

void AreaTable::Set(int output, int entry, std::uint16_t ax, std::uint16_t ay, std::uint16_t aw, std::uint16_t ah) {
  // Each row has eight columns, so entry 7 is still a valid index; a call out of range changes
  // nothing.
  if (output < 0 || output >= kOutputs || entry < 0 || entry > kCommonEntry) return;
  x[output][entry] = ax, y[output][entry] = ay, width[output][entry] = aw, height[output][entry] = ah;
}

Rect AreaTable::Area(int output, int entry) const {
  if (output < 0 || output >= kOutputs || entry < 0 || entry > kCommonEntry) return {};
  // Widening to int before adding keeps the right and bottom edges from wrapping at 16 bits.
  const int l = x[output][entry], t = y[output][entry];
  return Rect{l, t, l + width[output][entry], t + height[output][entry]};
}

bool IsOutputPresent(const MachineState& s, int output) {
  // The range test must come first, since it guards the index into boards.
  return output >= 0 && output < kOutputs && s.boards[output].OPBOARDACKED != 0;
}

namespace {

// The mosaic share of the outputs `member` names; each result goes to the entry `entryOf` gives.
template <typename Member, typename EntryOf>
void ScaleMembers(const MachineState& s, int block, Member member, EntryOf entryOf, AreaTable& t) {
  if (block < 0 || block >= MachineState::kBlocks) return;
  const OutputRecord* out = s.mainBlocks[block].outputs;
  bool any = false;
  std::uint32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  // The first pass takes the bounding box of the enabled members only. The first of them seeds the
  // minima through `any`; starting from 0 alone would pin the box to the origin.
  for (int o = 0; o < kOutputs; ++o) {
    const OutputRecord& r = out[o];
    if (!member(o) || r.OPBOARDSLOT == 255 || r.OUTPUTONOFF == 0) continue;
    const auto sx = static_cast<std::uint32_t>(r.OUTPUTHS), sy = static_cast<std::uint32_t>(r.OUTPUTVS);
    minX = any ? std::min(minX, sx) : sx;
    minY = any ? std::min(minY, sy) : sy;
    maxX = std::max(maxX, sx + r.OUTPUTHACT);
    maxY = std::max(maxY, sy + r.OUTPUTVACT);
    any = true;
  }
  // With no enabled member the maxima and minima are all 0 and the box becomes the whole frame.
  // The maxima are never below the minima, so the unsigned spans cannot wrap.
  if (maxX == 0) maxX = kFrameWidth;
  if (maxY == 0) maxY = kFrameHeight;
  const std::uint32_t spanX = maxX - minX, spanY = maxY - minY;
  for (int o = 0; o < kOutputs; ++o) {
    const OutputRecord& r = out[o];
    if (!member(o) || r.OPBOARDSLOT == 255) continue;
    const int entry = entryOf(o);
    // An output that is off, or a frame without width or height, takes the whole frame.
    if (r.OUTPUTONOFF == 0 || spanX == 0 || spanY == 0) {
      t.SetFull(o, entry);
      continue;
    }
    const auto sx = static_cast<std::uint32_t>(r.OUTPUTHS), sy = static_cast<std::uint32_t>(r.OUTPUTVS);
    const std::uint32_t ax = (sx - minX) * kFrameWidth / spanX;
    const std::uint32_t ay = (sy - minY) * kFrameHeight / spanY;
    // The width is the scaled right edge less the scaled left edge, so neighbours meet without
    // gaps. Outputs 1024, 1280 and 1024 wide have a span of 3328 and edges at 590, 1329 and 1920,
    // giving widths 590, 739 and 591. Scaling each width alone would give 590, 738 and 590, two
    // columns short.
    const std::uint32_t aw = (sx + r.OUTPUTHACT - minX) * kFrameWidth / spanX - ax;
    const std::uint32_t ah = (sy + r.OUTPUTVACT - minY) * kFrameHeight / spanY - ay;
    t.Set(o, entry, std::uint16_t(ax), std::uint16_t(ay), std::uint16_t(aw), std::uint16_t(ah));
  }
}

}  // namespace

void ComputeCommonAreas(const MachineState& s, int block, AreaTable& t) {
  ScaleMembers(
      s, block, [&](int o) { return IsOutputPresent(s, o); }, [](int) { return kCommonEntry; }, t);
}

void ComputeGroupAreas(const MachineState& s, int block, const std::uint8_t members[8],
                       const std::uint8_t effectOf[kOutputs], AreaTable& t) {
  // This test also picks the outputs that form the bounding box, so a rejected member does not
  // shift the shares of the others. With members[2] == 5, output 5 counts only while boards 2 and
  // 5 are both present. A number listed twice changes nothing.
  auto member = [&](int o) {
    if (!IsOutputPresent(s, o)) return false;
    for (int p = 0; p < 8; ++p)
      if (IsOutputPresent(s, p) && members[p] == o) return true;
    return false;
  };
  // An effect number outside the table names no entry: such a member keeps its areas.
  ScaleMembers(
      s, block, [&](int o) { return member(o) && effectOf[o] < kEffects; }, [&](int o) { return int(effectOf[o]); },
      t);
}

std::uint16_t ClampedAreaValue(int id, float x, float y, float width, float height) {
  float v = 0;
  switch (id) {
    // The edited value gives way, never its partner: x 1500 with width 960 becomes 960, while
    // editing the width at x 1500 turns 960 into 420.
    case kEditX: v = x + width > kFrameWidth ? kFrameWidth - width : x; break;
    case kEditY: v = y + height > kFrameHeight ? kFrameHeight - height : y; break;
    case kEditWidth: v = width + x > kFrameWidth ? kFrameWidth - x : width; break;
    case kEditHeight: v = height + y > kFrameHeight ? kFrameHeight - y : height; break;
    default: return 0;
  }
  // The edits' own ranges keep the value from 0 to 999990; never below zero here.
  if (!(v > 0)) return 0;
  return static_cast<std::uint16_t>(static_cast<std::uint32_t>(v));
}

void WriteEffectRecords(MachineState& s, int mode, bool advanceOn, const std::uint8_t effectOf[kOutputs],
                        const AreaTable& t) {
  for (int o = 0; o < kOutputs; ++o) {
    EffectRecord& r = s.effects[o];
    // A number outside the table falls back to effect 0 before it serves as an index, so type,
    // direction and advance-mode area agree with each other.
    const int e = effectOf[o] < kEffects ? effectOf[o] : 0;
    r.effectType = static_cast<std::uint8_t>(e);
    r.effectGroupFlag = DirectionOf(e);  // the direction byte
    const int entry = mode == kModeAdvance ? e : kCommonEntry;
    // The areas are copied as they stand in the table, so they have to be computed before this
    // call.
    r.effectAreaX = t.x[o][entry];
    r.effectAreaY = t.y[o][entry];
    r.effectAreaWidth = t.width[o][entry];
    r.effectAreaHeight = t.height[o][entry];
    r.effectAdvance = advanceOn ? 1 : 0;
  }
}

EffectLayout ComputeEffectLayout(int width, int height, Extent labelSize, Extent sliderSize) {
  EffectLayout L;
  const Rect P{4, 36, width - 4, height - 4};
  L.page = P;
  // Tile sizes derive from the width alone; the height only places the bottom edges of the page
  // and its lower boxes. A 1920 x 1080 client gives a page width of 1912, w = 1784 / 11 = 162 and
  // h = 91.
  const int w = (P.Width() - 128) / 11;
  const int h = w * 9 / 16;
  L.banner = Rect{P.left, P.top, P.right - 3, P.top + 50};
  int top = P.top + 54;
  for (int o = 0; o < kOutputs; ++o) {
    L.labels[o] = Rect{P.left + 4, top, P.left + 4 + w, top + h - 4};
    L.cells[o] = L.labels[o];
    L.cells[o].Offset(L.labels[o].right + 12 - L.labels[o].left, 0);
    // The next label starts h + 6 below this one, 97 pixels in the example.
    top = L.labels[o].bottom + 10;
  }
  const int cr = L.cells[0].right;
  L.cellRight = cr;
  // cr is an x coordinate of the client, not a width. With cr = 344, t is 1526 / 7 = 218 and th is
  // 122.
  const int t = (P.Width() - cr - 42) / 7;
  const int th = t * 9 / 16;
  for (int i = 0; i < kEffects; ++i) {
    const int pos = i == 0 ? 6 : i - 1;  // tiles 1..6 first, "Fade" last
    const int x = cr + 5 + pos * (t + 5);
    L.tiles[i] = Rect{x, P.top + 54, x + t, P.top + 54 + th};
  }
  const int tileBottom = P.top + 54 + th;
  // Seven tiles and their six gaps of 5 pixels make 7 * t + 30, so the row ends flush with the
  // last tile, at x 1905 in the example.
  L.durationRow = Rect{cr + 5, tileBottom + 10, cr + 5 + 7 * t + 30, tileBottom + 10 + th};
  const Rect& R = L.durationRow;
  const int ly = R.top + (R.Height() - labelSize.height) / 2;
  L.durationLabel = Rect{R.left + 5, ly, R.left + 5 + labelSize.width, ly + labelSize.height};
  // The slider shares the label's top edge and is not centred by its own height.
  L.durationSlider = Rect{L.durationLabel.right + 5, ly, L.durationLabel.right + 5 + sliderSize.width, ly + sliderSize.height};
  L.durationEdit = L.durationSlider;
  L.durationEdit.Offset(sliderSize.width + 5, 0);

  const int lastBottom = L.labels[kOutputs - 1].bottom;
  L.tools[0] = Rect{P.left + 4, lastBottom + 10, P.left + 4 + 156, lastBottom + 60};
  const int bw = (P.Width() - cr - 65) / 8;
  for (int i = 0; i < 4; ++i) {
    const int x = cr + 12 + i * (bw + 12);
    L.tools[1 + i] = Rect{x, R.bottom + 10, x + bw, R.bottom + 60};
  }
  const int x5 = cr + 12 + 4 * (bw + 12);
  L.inputLabel = Rect{x5, R.bottom + 10, x5 + 2 * bw, R.bottom + 60};
  L.inputList = Rect{L.inputLabel.right + 5, R.bottom + 10, L.inputLabel.right + 5 + L.inputLabel.Width() * 2 / 3,
                     R.bottom + 30};

  const Rect Q{cr + 12, R.bottom + 60 + 20, P.right - 4, P.bottom - 4};
  L.advanceBox = Q;
  const Rect G{Q.left + 10, Q.top + 20, Q.right - 10, Q.top + Q.Height() * 2 / 3 + 20};
  L.groupBox = G;
  // 104 is the left inset of 8 plus eight gaps of 12, so nine rectangles fit the group box: a
  // width of 1536 gives s = 159.
  const int s = (G.Width() - 104) / 9;
  const int sh = s * 9 / 16;
  int gy = G.top + 24;
  for (int g = 0; g < kGroups; ++g) {
    for (int k = 0; k < kGroupRects; ++k) {
      const int x = G.left + 8 + k * (s + 12);
      const Rect r{x, gy, x + s, gy + sh};
      L.groupRects[g][k] = r;
      // The 16-pixel button straddles the top right corner and ends exactly where the next
      // rectangle begins, 12 pixels on.
      L.groupButtons[g][k] = Rect{r.right - 4, r.top - 4, r.right + 12, r.top + 12};
    }
    gy += sh + 10;
  }
  const Rect A{Q.left + 10, G.bottom + 20, Q.left + Q.Width() / 4 + 10, Q.bottom - 5};
  L.areaBox = A;
  for (int i = 0; i < 3; ++i) {
    const int x = A.right + 12 + i * (156 + 12);
    L.tools[5 + i] = Rect{x, A.top + 10, x + 156, A.top + 60};
  }
  L.tools[8] = Rect{G.right - 156, A.top + 10, G.right, A.top + 60};
  L.tools[9] = Rect{Q.right - 26, Q.bottom - 26, Q.right - 2, Q.bottom - 2};
  const int ew = A.Width() / 6 + 20;
  const int rows[2] = {A.top + A.Height() / 4 + 5, A.top + A.Height() * 3 / 4 + 5};
  const int xs[2] = {A.left + 5, A.left + A.Width() / 2 + 5};
  for (int i = 0; i < 4; ++i) {
    // The index runs row by row: 0 and 1 (x, y) on the upper row, 2 and 3 (width, height) on the
    // lower.
    const int cy = rows[i / 2], x = xs[i % 2];
    L.areaLabels[i] = Rect{x, cy - 12, x + ew, cy + 12};
    L.areaEdits[i] = L.areaLabels[i];
    L.areaEdits[i].Offset(ew + 2, 0);
  }
  return L;
}

}  // namespace zeb::transitions
