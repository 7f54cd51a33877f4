/*
 * Describes a whole display block as one flat image: a short header, then arrays of outputs,
 * layers and blend records embedded by value. With no pointers inside, copying the block copies
 * the full state, and the position of a field follows from the sizes of the records before it.
 * Changing one record therefore moves everything behind it, which the asserts at the end turn into
 * a build error. Timing and effect records stand outside the block and are pinned by themselves.
 */
#pragma once
// Display records of a machine's state: the output, layer, edge-blending,
// output-timing and transition-effect records of the Main and AUX display
// blocks. These layouts are exchanged whole with the device link, so every
// width and offset is fixed (little-endian, packed); reserved bytes travel
// unchanged and are never interpreted.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#pragma pack(push, 1)

// OutputId() joins the first two bytes into one key: slot 2 with index 1 gives 2 | (1 << 8) = 258.
// Distinct slot and index pairs give distinct keys, and a zeroed record gives 0, the same key as
// slot 0 with index 0.
struct OutputRecord {
  uint8_t OPBOARDSLOT{};
  uint8_t OPBOARDINDEX{};
  uint8_t reserved2{};
  uint8_t reserved3{};
  int32_t OUTPUTHS{};
  int32_t OUTPUTVS{};
  uint16_t OUTPUTHACT{};
  uint16_t OUTPUTVACT{};
  uint16_t OUTPUTDISPHS{};
  uint16_t OUTPUTDISPVS{};
  uint16_t OUTPUTDISPHACT{};
  uint16_t OUTPUTDISPVACT{};
  uint16_t OPPANELHACT{};
  uint16_t OPPANELVACT{};
  uint8_t OPPANELINDEX{};
  // Fills bytes 29 to 31 so that the 32-bit field after it lands at 32, a multiple of four.
  uint8_t reserved29[3]{};
  int32_t OPLOGOINFO{};
  uint8_t OPBKG_R{};
  uint8_t OPBKG_G{};
  uint8_t OPBKG_B{};
  uint8_t OUTPUTONOFF{};
  uint8_t OPBRIGHTNESS{};
  uint8_t OPCONTRAST{};
  uint8_t reserved42[2]{};

  // Slot in the low byte, index in the high byte.
  uint16_t OutputId() const { return uint16_t(OPBOARDSLOT | (OPBOARDINDEX << 8)); }
};

// The VSZOOM values are unsigned 16-bit, while the VSHS to VSVACT group is signed 32-bit and can
// hold negative numbers. Moving a value from the second group to the first needs a range check, as
// 70000 would be stored as 4464.
struct LayerRecord {
  uint8_t VSKEY{};
  uint8_t VSBOARDSLOT{};
  uint8_t VSBOARDINDEX{};
  uint8_t VSZOOMONOFF{};
  uint16_t VSZOOMHS{};
  uint16_t VSZOOMVS{};
  uint16_t VSZOOMHACT{};
  uint16_t VSZOOMVACT{};
  uint16_t VSZOOMHORG{};
  uint16_t VSZOOMVORG{};
  int32_t VSHS{};
  int32_t VSVS{};
  int32_t VSHACT{};
  int32_t VSVACT{};
  uint8_t VSONOFF{};
  uint8_t VSAREA{};
  uint8_t VSALPHA{};
  uint8_t VSCOLORKEYONOFF{};
  uint8_t VSRMIN{};
  uint8_t VSRMAX{};
  uint8_t VSGMIN{};
  uint8_t VSGMAX{};
  uint8_t VSBMIN{};
  uint8_t VSBMAX{};
  // Starts a second group shaped like the one at VSCOLORKEYONOFF: a switch, then a minimum and
  // maximum for each of three channels. Each member lies seven bytes after its counterpart, such
  // as VSRMIN at 36 and VSR1MIN at 43. Nothing here makes a minimum stay below its maximum.
  uint8_t VSCOLORKEY1ONOFF{};
  uint8_t VSR1MIN{};
  uint8_t VSR1MAX{};
  uint8_t VSG1MIN{};
  uint8_t VSG1MAX{};
  uint8_t VSB1MIN{};
  uint8_t VSB1MAX{};
  uint8_t keyLayerIndex{};
  uint8_t reserved50[2]{};
};

// Four single bytes come first so that both 16-bit parameters fall on even offsets, for 8 bytes in
// all.
struct BlendEdge {
  uint8_t edgeOn{};
  uint8_t edgeSide{};
  uint8_t edgeGamma{};
  uint8_t edgeTable{};
  uint16_t edgeParam1{};
  uint16_t edgeParam2{};
};

// An edge is found by position alone, so the order must not change: V1 is edges[2], at byte 16.
// The size of 52 equals that of LayerRecord, so a length check cannot tell the two apart.
struct BlendRecord {
  BlendEdge edges[4]{};  // H1, H2, V1, V2
  uint8_t curveHeader[4]{};
  uint8_t customCurve[16]{};
};

// The arrays follow an 8-byte header: 8 outputs of 44 bytes end at 360, 16 layers of 52 at 1192,
// and 8 blend records of 52 at 1608. Brightness and contrast are 16-bit here but 8-bit in
// OutputRecord, so a block value of 256 copied into an output would become 0.
struct DisplayBlock {
  // The constant sizes both outputs and blends, so the two arrays grow together. Raising it to 9
  // would add 44 + 52 = 96 bytes and trip the size assert.
  static constexpr int kOutputs = 8;
  static constexpr int kLayers = 16;
  uint16_t OPBRIGHTNESS{};
  uint16_t OPCONTRAST{};
  uint16_t EDGEBLENDONOFF{};
  uint16_t reserved6{};
  OutputRecord outputs[kOutputs]{};
  LayerRecord layers[kLayers]{};
  BlendRecord blends[kOutputs]{};
};

// The eleven values are told apart only by their position, so writer and reader must agree on the
// order.
struct OutputTiming {
  uint16_t values[11]{};
};

// The area fields are unsigned 16-bit. Their sum is computed as int, so X 65000 plus width 1000
// gives 66000, but storing that back into 16 bits would leave 464.
struct EffectRecord {
  uint8_t reserved0{};
  uint8_t effectType{};
  uint16_t effectAreaX{};
  uint16_t effectAreaY{};
  uint16_t effectAreaWidth{};
  uint16_t effectAreaHeight{};
  uint8_t effectOutput{};
  uint8_t effectGroupFlag{};
  uint8_t effectGroup{};
  uint8_t effectAdvance{};
};

#pragma pack(pop)

static_assert(sizeof(OutputRecord) == 44);
static_assert(offsetof(OutputRecord, OPBOARDSLOT) == 0);
static_assert(offsetof(OutputRecord, OPBOARDINDEX) == 1);
static_assert(offsetof(OutputRecord, reserved2) == 2);
static_assert(offsetof(OutputRecord, reserved3) == 3);
static_assert(offsetof(OutputRecord, OUTPUTHS) == 4);
static_assert(offsetof(OutputRecord, OUTPUTVS) == 8);
static_assert(offsetof(OutputRecord, OUTPUTHACT) == 12);
static_assert(offsetof(OutputRecord, OUTPUTVACT) == 14);
static_assert(offsetof(OutputRecord, OUTPUTDISPHS) == 16);
static_assert(offsetof(OutputRecord, OUTPUTDISPVS) == 18);
static_assert(offsetof(OutputRecord, OUTPUTDISPHACT) == 20);
static_assert(offsetof(OutputRecord, OUTPUTDISPVACT) == 22);
static_assert(offsetof(OutputRecord, OPPANELHACT) == 24);
static_assert(offsetof(OutputRecord, OPPANELVACT) == 26);
static_assert(offsetof(OutputRecord, OPPANELINDEX) == 28);
static_assert(offsetof(OutputRecord, reserved29) == 29);
static_assert(offsetof(OutputRecord, OPLOGOINFO) == 32);
static_assert(offsetof(OutputRecord, OPBKG_R) == 36);
static_assert(offsetof(OutputRecord, OPBKG_G) == 37);
static_assert(offsetof(OutputRecord, OPBKG_B) == 38);
static_assert(offsetof(OutputRecord, OUTPUTONOFF) == 39);
static_assert(offsetof(OutputRecord, OPBRIGHTNESS) == 40);
static_assert(offsetof(OutputRecord, OPCONTRAST) == 41);
static_assert(offsetof(OutputRecord, reserved42) == 42);

static_assert(sizeof(LayerRecord) == 52);
static_assert(offsetof(LayerRecord, VSKEY) == 0);
static_assert(offsetof(LayerRecord, VSBOARDSLOT) == 1);
static_assert(offsetof(LayerRecord, VSBOARDINDEX) == 2);
static_assert(offsetof(LayerRecord, VSZOOMONOFF) == 3);
static_assert(offsetof(LayerRecord, VSZOOMHS) == 4);
static_assert(offsetof(LayerRecord, VSZOOMVS) == 6);
static_assert(offsetof(LayerRecord, VSZOOMHACT) == 8);
static_assert(offsetof(LayerRecord, VSZOOMVACT) == 10);
static_assert(offsetof(LayerRecord, VSZOOMHORG) == 12);
static_assert(offsetof(LayerRecord, VSZOOMVORG) == 14);
static_assert(offsetof(LayerRecord, VSHS) == 16);
static_assert(offsetof(LayerRecord, VSVS) == 20);
static_assert(offsetof(LayerRecord, VSHACT) == 24);
static_assert(offsetof(LayerRecord, VSVACT) == 28);
static_assert(offsetof(LayerRecord, VSONOFF) == 32);
static_assert(offsetof(LayerRecord, VSAREA) == 33);
static_assert(offsetof(LayerRecord, VSALPHA) == 34);
static_assert(offsetof(LayerRecord, VSCOLORKEYONOFF) == 35);
static_assert(offsetof(LayerRecord, VSRMIN) == 36);
static_assert(offsetof(LayerRecord, VSRMAX) == 37);
static_assert(offsetof(LayerRecord, VSGMIN) == 38);
static_assert(offsetof(LayerRecord, VSGMAX) == 39);
static_assert(offsetof(LayerRecord, VSBMIN) == 40);
static_assert(offsetof(LayerRecord, VSBMAX) == 41);
static_assert(offsetof(LayerRecord, VSCOLORKEY1ONOFF) == 42);
static_assert(offsetof(LayerRecord, VSR1MIN) == 43);
static_assert(offsetof(LayerRecord, VSR1MAX) == 44);
static_assert(offsetof(LayerRecord, VSG1MIN) == 45);
static_assert(offsetof(LayerRecord, VSG1MAX) == 46);
static_assert(offsetof(LayerRecord, VSB1MIN) == 47);
static_assert(offsetof(LayerRecord, VSB1MAX) == 48);
static_assert(offsetof(LayerRecord, keyLayerIndex) == 49);
static_assert(offsetof(LayerRecord, reserved50) == 50);

static_assert(sizeof(BlendEdge) == 8);
static_assert(offsetof(BlendEdge, edgeOn) == 0);
static_assert(offsetof(BlendEdge, edgeSide) == 1);
static_assert(offsetof(BlendEdge, edgeGamma) == 2);
static_assert(offsetof(BlendEdge, edgeTable) == 3);
static_assert(offsetof(BlendEdge, edgeParam1) == 4);
static_assert(offsetof(BlendEdge, edgeParam2) == 6);

static_assert(sizeof(BlendRecord) == 52);
static_assert(offsetof(BlendRecord, edges) == 0);
static_assert(offsetof(BlendRecord, curveHeader) == 32);
static_assert(offsetof(BlendRecord, customCurve) == 36);

// This total also catches a change in the size of a nested record or in either array count.
static_assert(sizeof(DisplayBlock) == 1608);
static_assert(offsetof(DisplayBlock, OPBRIGHTNESS) == 0);
static_assert(offsetof(DisplayBlock, OPCONTRAST) == 2);
static_assert(offsetof(DisplayBlock, EDGEBLENDONOFF) == 4);
static_assert(offsetof(DisplayBlock, reserved6) == 6);
static_assert(offsetof(DisplayBlock, outputs) == 8);
static_assert(offsetof(DisplayBlock, layers) == 360);
static_assert(offsetof(DisplayBlock, blends) == 1192);

static_assert(sizeof(OutputTiming) == 22);

static_assert(sizeof(EffectRecord) == 14);
static_assert(offsetof(EffectRecord, reserved0) == 0);
static_assert(offsetof(EffectRecord, effectType) == 1);
static_assert(offsetof(EffectRecord, effectAreaX) == 2);
static_assert(offsetof(EffectRecord, effectAreaY) == 4);
static_assert(offsetof(EffectRecord, effectAreaWidth) == 6);
static_assert(offsetof(EffectRecord, effectAreaHeight) == 8);
static_assert(offsetof(EffectRecord, effectOutput) == 10);
static_assert(offsetof(EffectRecord, effectGroupFlag) == 11);
static_assert(offsetof(EffectRecord, effectGroup) == 12);
static_assert(offsetof(EffectRecord, effectAdvance) == 13);

// Standard layout makes the offsetof checks above well defined, and trivial copying makes memcpy
// of the block valid. Both depend on the members, so the nested output, layer and blend records
// are covered too.
static_assert(std::is_standard_layout_v<DisplayBlock> && std::is_trivially_copyable_v<DisplayBlock>);
// DisplayBlock does not contain this record, so it needs its own check.
static_assert(std::is_standard_layout_v<EffectRecord> && std::is_trivially_copyable_v<EffectRecord>);
