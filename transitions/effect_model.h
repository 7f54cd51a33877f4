#pragma once
// The transition effects page's arithmetic, apart from its widgets: the area
// table, the areas of the output mosaic and of an effect group, the clamps of
// the area edits, the effect records a commit writes and the page layout.
#include <cstdint>

#include "core/rect.h"
#include "core/records/machine_state.h"

namespace zeb::transitions {

constexpr int kOutputs = 8;
constexpr int kEffects = 7;
constexpr int kCommonEntry = 7;  // the area table's entry of the common area (modes 0 and 1)
constexpr int kGroups = 4;
constexpr int kGroupRects = 9;  // the group tile and its eight member members
constexpr int kFrameWidth = 1920;
constexpr int kFrameHeight = 1080;
constexpr std::uint8_t kNoGroup = 4;
constexpr std::uint8_t kEmptySlot = 255;

enum Mode : int { kModeAllOutput = 0, kModeSingleOutput = 1, kModeAdvance = 2 };

// The control-keyboard key of each effect, in effect order (Fade first).
constexpr int kEffectKeys[kEffects] = {122, 119, 128, 120, 129, 121, 130};
// The keys whose lamps an effect key clears.
constexpr int kEffectLampKeys[] = {119, 120, 121, 122, 123, 128, 129, 130, 131};
constexpr int kDurationKey = 131;
// The effect a control key chooses: 119 → 1, 128 → 2, 120 → 3, 129 → 4, 121 → 5, 130 → 6, else Fade.
int EffectForKey(int key);
// 1 for the wipes from the left and from the top, else 0.
inline std::uint8_t DirectionOf(int effect) { return (effect == 1 || effect == 3) ? 1 : 0; }

// Per output and entry (0..6 the advance-mode area of that effect, 7 the common area).
struct AreaTable {
  std::uint16_t x[kOutputs][8]{}, y[kOutputs][8]{}, width[kOutputs][8]{}, height[kOutputs][8]{};
  AreaTable();  // entries 0..6 the full frame, entry 7 all zero
  void Set(int output, int entry, std::uint16_t ax, std::uint16_t ay, std::uint16_t aw, std::uint16_t ah);
  void SetFull(int output, int entry) { Set(output, entry, 0, 0, kFrameWidth, kFrameHeight); }
  Rect Area(int output, int entry) const;  // as left, top, right, bottom
};

// Board slot o present (outputs 0..7 exist when their board does).
bool IsOutputPresent(const MachineState& s, int output);

// The common areas of the output mosaic: the bounding box of the enabled outputs of Main
// block `block` is the effect frame and each present output with a board gets its share
// of it (entry 7); a present output that is off gets the full frame. A span of zero
// width or height gives the full frame to the outputs it would divide.
void ComputeCommonAreas(const MachineState& s, int block, AreaTable& t);

// The same for the members of one effect group (its member members 1..8 in `members`): the
// member's area goes into the entry of its own effect. A member counts only when the
// board slot of its slot position is present too.
void ComputeGroupAreas(const MachineState& s, int block, const std::uint8_t members[8],
                       const std::uint8_t effectOf[kOutputs], AreaTable& t);

// Control ids of the area edits.
enum AreaEditId : int { kEditX = 1204, kEditY = 1205, kEditWidth = 1206, kEditHeight = 1207 };
// The value the area edit `id` stores, the others' values as they stand: the area stays
// inside the 1920 x 1080 frame; truncated toward zero to 16 bits.
std::uint16_t ClampedAreaValue(int id, float x, float y, float width, float height);

// Writes the effect, direction, area and advance bytes of the eight records: the area of
// the output's own effect in mode 2, the common area (entry 7) otherwise. Byte 0, the
// output byte and the group byte stay as they are.
void WriteEffectRecords(MachineState& s, int mode, bool advanceOn, const std::uint8_t effectOf[kOutputs],
                        const AreaTable& t);

struct Extent {
  int width = 0, height = 0;
};

// Where the page puts its rectangles and controls for a client size.
struct EffectLayout {
  Rect page;  // the client rectangle less the title and the margins
  int cellRight = 0;
  Rect banner;
  Rect labels[kOutputs], cells[kOutputs];
  Rect tiles[kEffects];
  Rect durationRow, durationLabel, durationSlider, durationEdit;
  Rect tools[10];  // 24576..24585
  Rect inputLabel, inputList;
  Rect advanceBox, groupBox, areaBox;
  Rect groupRects[kGroups][kGroupRects];
  Rect groupButtons[kGroups][kGroupRects];  // the clear (0) and remove (1..8) buttons
  Rect areaLabels[4], areaEdits[4];         // 1208..1211 and 1204..1207
};
// width, height: the client size; labelSize: the size of the "Duration Time" label;
// sliderSize: the width of the slider's channel picture and the height of its thumb.
EffectLayout ComputeEffectLayout(int width, int height, Extent labelSize, Extent sliderSize);

}  // namespace zeb::transitions
