/*
 * Gives hardware and multiviewer state a fixed byte image that can be exchanged without packing
 * field by field. Byte packing gives the records alignment 1, reserved bytes keep wider fields at
 * even offsets, and the asserts at the end stop the build when a checked field moves. Members
 * start at zero, while absence is marked by 255 in a slot or index, so code that wants an empty
 * record must write that value itself. The label record differs from the rest: its text is an
 * owned heap pointer, so it must be copied through its copy operations, never as raw bytes.
 */
#pragma once
// Hardware and multiviewer records of a machine's state: board slots, inputs
// with their pre-crop windows and DisplayPort parts, the IP video board map,
// the AUX loop table, multiviewer windows and labels, device information and
// board status. Packed little-endian layouts shared with the device link;
// reserved bytes travel unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#pragma pack(push, 1)

// reserved3 puts the 16-bit version at offset 4; without it the later fields would shift by one
// byte. A fresh record has OPBOARDSLOT 0, which does not read as the 255 that marks an empty slot.
struct BoardSlot {
  uint8_t OPBOARDSLOT{};  // 255 = no board
  uint8_t OPBOARDINDEX{};
  uint8_t OPBOARDTYPE{};  // 0..7 output boards, 10 the IP video (ETH) board
  uint8_t reserved3{};
  uint16_t OPBOARDFPGAVER{};
  uint8_t OPBOARDACKED{};  // 1 when the board is present
  uint8_t OPBOARDID{};     // position 0..11
  uint16_t boardVersion{};
};

// Two bytes and six 16-bit values make 14 bytes. InputRecord embeds four of these from offset 66,
// so preCrop[2] begins at 66 + 2 * 14 = 94, and a field added here would move everything behind
// preCrop.
struct PreCropWindow {
  uint8_t IPBOARD4KSLOT{};
  uint8_t partNumber{};
  uint16_t IPBOARD4KHS{};
  uint16_t IPBOARD4KVS{};
  uint16_t IPBOARD4KHACT{};
  uint16_t IPBOARD4KVACT{};
  uint16_t IPBOARD4KSTANDHACT{};
  uint16_t IPBOARD4KSTANDVACT{};
};

// Three bytes with no padding, so in InputRecord dpParts[0] starts at 122 and dpParts[1] at 125.
// The odd offset does not matter as long as the members are single bytes.
struct DpPart {
  uint8_t reserved0[2]{};
  uint8_t dpPartNumber{};
};

// The arrays set the offsets: eight EDID pairs fill bytes 34 to 65, the pre-crop windows 66 to 121
// and the DP parts 122 to 133. Two reserved bytes then lead to 136, and the 20 adjust bytes end
// the record at 156.
struct InputRecord {
  static constexpr uint8_t kNone = 255;
  uint8_t IPBOARDSLOT{};   // 255 = no input
  uint8_t IPBOARDINDEX{};  // 255 = no input
  uint8_t IPBOARDTYPE{};
  uint8_t IPBOARD4KPort{};
  uint8_t inputNumber{};
  uint8_t reserved5{};
  uint16_t IPBOARDBRIGHTNESS{};
  uint16_t IPBOARDCONTRAST{};
  uint16_t IPBOARDSATURATION{};
  uint8_t IPBOARDCAPONOFF{};
  uint8_t reserved13{};
  uint16_t IPBOARDCAPHS{};
  uint16_t IPBOARDCAPVS{};
  uint16_t IPBOARDCAPHACT{};
  uint16_t IPBOARDCAPVACT{};
  uint16_t IPBOARDCAPHACTORG{};
  uint16_t IPBOARDCAPVACTORG{};
  uint16_t IPBOARDCAPHACTSTD{};  // 0 = no signal
  uint16_t IPBOARDCAPVACTSTD{};  // 0 = no signal
  uint8_t IPBOARDID{};
  uint8_t reserved31{};
  uint8_t IPBOARDEDIDSLOT{};
  uint8_t IPBOARDEDIDINDEX{};
  // The EDID values are grouped by field, not by set: gamma has its elements at 34 and 36, and the
  // next field starts at 38. Reading one set means taking the same subscript from eight arrays.
  uint16_t IPBOARD_EDIDGAMMA[2]{};
  uint16_t IPBOARD_EDIDHACT[2]{};
  uint16_t IPBOARD_EDIDVACT[2]{};
  uint16_t IPBOARD_EDIDFPS[2]{};
  uint16_t IPBOARD_EDIDHTOTAL[2]{};
  uint16_t IPBOARD_EDIDVTOTAL[2]{};
  uint16_t IPBOARD_EDIDHSYNC[2]{};
  uint16_t IPBOARD_EDIDVSYNC[2]{};
  PreCropWindow preCrop[4]{};
  DpPart dpParts[4]{};
  uint8_t reserved134[2]{};
  uint8_t vgaAdjust[20]{};

  // Either marker alone makes the input absent: slot 3 with index 255 gives false. A default
  // record has 0 in both and counts as present.
  bool IsPresent() const { return IPBOARDSLOT != kNone && IPBOARDINDEX != kNone; }
  // Both sizes must be non-zero, so 1920 by 0 counts as no signal. Presence is not tested here; a
  // caller that needs both facts has to call IsPresent() as well.
  bool HasSignal() const { return IPBOARDCAPHACTSTD != 0 && IPBOARDCAPVACTSTD != 0; }
};

// Signal types of IPBOARDTYPE.
enum : uint8_t {
  // These numbers are stored as raw bytes in the record, so they must keep their values. 7 to 11
  // have no name here, and a switch over the type needs a path for them.
  kInputTypeAv = 0,
  kInputTypeVga = 1,
  kInputTypeDvi = 2,
  kInputTypeHdmi = 3,
  kInputTypeSdi = 4,
  kInputTypeDisplayPort = 5,
  kInputTypeEthernet = 6,
  kInputType4K = 12,  // HDMI 2.0 / DP 1.2 board input with four pre-crop windows; IPBOARD4KPort says which
  kInputTypeLink = 13,
  kInputTypeNone = 14,  // no input (the default state)
};

struct EthEntry {
  uint8_t ETHSLOT{};  // 255 = none
  uint8_t ETHINDEX{};
  uint8_t ETHONOFF{};
  uint8_t reserved3[9]{};
  uint8_t ETHID{};
  uint8_t ETHAREA{};
};

// Stored by column: three slots, three indexes, then three flags. Entry 1 is therefore spread over
// bytes 1, 4 and 7.
struct AuxLoopTable {
  uint8_t auxLoopSlot[3]{};
  uint8_t auxLoopIndex[3]{};
  uint8_t auxLoopFlag[3]{};
};

// Positions and sizes are signed 32-bit here but unsigned 16-bit in MvInputWindow. Copying from
// this record to that one needs a range check first, since -1 would turn into 65535.
struct MvBusWindow {
  uint8_t mvShown{};
  uint8_t mvKind{};
  uint8_t reserved2{};
  uint8_t mvNumber{};
  int32_t mvX{};
  int32_t mvY{};
  int32_t mvWidth{};
  int32_t mvHeight{};
  int32_t mvSecondRect[4]{};
};

struct MvInputWindow {
  uint8_t mvShown{};
  uint8_t mvInput{};
  uint8_t mvPage{};
  uint8_t mvNumber{};
  uint16_t mvX{};
  uint16_t mvY{};
  uint16_t mvWidth{};
  uint16_t mvHeight{};
};

// The text of a multiviewer label: one 8-byte handle to a heap UTF-16 text
// (null = empty). Copies are deep, so a copied state never shares a text with
// its source. The handle is local to this process and never sent.
class LabelText {
 public:
  // Null stands for empty, so a default label allocates nothing. Each text has one owner, and the
  // copy and move members below must keep it so, or two destructors would free the same string.
  LabelText() = default;
  LabelText(const LabelText& other) : text_(Clone(other.text_)) {}
  // Clearing the source leaves it a valid empty label and stops its destructor from freeing the
  // text taken over here. Being noexcept lets std::vector move labels when it grows instead of
  // cloning them.
  LabelText(LabelText&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
  LabelText& operator=(const LabelText& other) {
    if (this != &other) {
      // The clone is made before the old text is deleted, so if the allocation throws, this label
      // still holds its former text.
      std::u16string* copy = Clone(other.text_);
      delete text_;
      text_ = copy;
    }
    return *this;
  }
  LabelText& operator=(LabelText&& other) noexcept {
    // Without this test a self-move would delete the text and then keep the dangling pointer, or
    // lose it to the null assignment.
    if (this != &other) {
      delete text_;
      text_ = other.text_;
      other.text_ = nullptr;
    }
    return *this;
  }
  ~LabelText() { delete text_; }

  // The view points into the owned string and stays valid only until the label is assigned, moved
  // from or destroyed.
  std::u16string_view View() const { return text_ ? std::u16string_view(*text_) : std::u16string_view(); }
  bool IsEmpty() const { return !text_ || text_->empty(); }
  void Assign(std::u16string_view text) {
    // The new string is built before the old one is deleted, so the argument may be a view of this
    // label's own text, as in Assign(View()). An empty argument stores null rather than an empty
    // string.
    std::u16string* next = text.empty() ? nullptr : new std::u16string(text);
    delete text_;
    text_ = next;
  }
  // Compares the characters, not the pointers, so a deep copy equals its source and two null
  // labels are equal.
  bool operator==(const LabelText& other) const { return View() == other.View(); }

 private:
  static std::u16string* Clone(const std::u16string* text) { return text ? new std::u16string(*text) : nullptr; }
  std::u16string* text_ = nullptr;
};

// The seven reserved bytes bring the text handle from offset 17 to 24, and the last three round
// the record up to 40, so handles stay 8-aligned in an array that starts 8-aligned. Position is
// signed but size is unsigned: comparing labelX -10 directly with labelWidth 100 converts -10 to
// 4294967286.
struct OsdLabelRecord {
  int32_t labelX{};
  int32_t labelY{};
  uint32_t labelWidth{};
  uint32_t labelHeight{};
  uint8_t labelNumber{};
  uint8_t reserved17[7]{};
  // A byte copy of the record would duplicate this pointer and lead to a double delete; a received
  // byte image must not overwrite it either.
  LabelText labelText;
  uint8_t labelRed{};
  uint8_t labelGreen{};
  uint8_t labelBlue{};
  uint8_t labelSize{};
  uint8_t labelShown{};
  uint8_t reserved37[3]{};
};

// A zeroed record already reads as control board, slot 0, so an unused entry needs infoSlot set to
// 255.
struct BoardInfoRecord {
  int32_t infoKind{};   // 0 control, 1 output, 2 input board
  uint8_t infoSlot{};   // 255 = none
  uint8_t reserved5{};
  uint16_t infoVersionA{};
  uint16_t infoVersionF{};
  uint16_t infoVersionExtra{};
};

// Made of bytes alone, so byte order plays no part. The slot arrays end at subscript 15, so the
// 255 that other records use for none must be filtered out before it serves as a subscript.
struct BoardStatus {
  uint8_t slotTemperature[16]{};
  uint8_t controlTemperature[2]{};
  uint8_t fanStopped[5]{};
  uint8_t errorSlotA{};
  uint8_t errorIndexA{};
  uint8_t errorSlotB{};
  uint8_t errorIndexB{};
  uint8_t controlElectricalError{};
  uint8_t slotElectricalError[16]{};
};

#pragma pack(pop)

static_assert(sizeof(BoardSlot) == 10);
static_assert(offsetof(BoardSlot, OPBOARDSLOT) == 0);
static_assert(offsetof(BoardSlot, OPBOARDINDEX) == 1);
static_assert(offsetof(BoardSlot, OPBOARDTYPE) == 2);
static_assert(offsetof(BoardSlot, reserved3) == 3);
static_assert(offsetof(BoardSlot, OPBOARDFPGAVER) == 4);
static_assert(offsetof(BoardSlot, OPBOARDACKED) == 6);
static_assert(offsetof(BoardSlot, OPBOARDID) == 7);
static_assert(offsetof(BoardSlot, boardVersion) == 8);

static_assert(sizeof(PreCropWindow) == 14);
static_assert(offsetof(PreCropWindow, IPBOARD4KSLOT) == 0);
static_assert(offsetof(PreCropWindow, partNumber) == 1);
static_assert(offsetof(PreCropWindow, IPBOARD4KHS) == 2);
static_assert(offsetof(PreCropWindow, IPBOARD4KVS) == 4);
static_assert(offsetof(PreCropWindow, IPBOARD4KHACT) == 6);
static_assert(offsetof(PreCropWindow, IPBOARD4KVACT) == 8);
static_assert(offsetof(PreCropWindow, IPBOARD4KSTANDHACT) == 10);
static_assert(offsetof(PreCropWindow, IPBOARD4KSTANDVACT) == 12);

static_assert(sizeof(DpPart) == 3);
static_assert(offsetof(DpPart, dpPartNumber) == 2);

static_assert(sizeof(InputRecord) == 156);
static_assert(offsetof(InputRecord, IPBOARDSLOT) == 0);
static_assert(offsetof(InputRecord, IPBOARDINDEX) == 1);
static_assert(offsetof(InputRecord, IPBOARDTYPE) == 2);
static_assert(offsetof(InputRecord, IPBOARD4KPort) == 3);
static_assert(offsetof(InputRecord, inputNumber) == 4);
static_assert(offsetof(InputRecord, reserved5) == 5);
static_assert(offsetof(InputRecord, IPBOARDBRIGHTNESS) == 6);
static_assert(offsetof(InputRecord, IPBOARDCONTRAST) == 8);
static_assert(offsetof(InputRecord, IPBOARDSATURATION) == 10);
static_assert(offsetof(InputRecord, IPBOARDCAPONOFF) == 12);
static_assert(offsetof(InputRecord, reserved13) == 13);
static_assert(offsetof(InputRecord, IPBOARDCAPHS) == 14);
static_assert(offsetof(InputRecord, IPBOARDCAPVS) == 16);
static_assert(offsetof(InputRecord, IPBOARDCAPHACT) == 18);
static_assert(offsetof(InputRecord, IPBOARDCAPVACT) == 20);
static_assert(offsetof(InputRecord, IPBOARDCAPHACTORG) == 22);
static_assert(offsetof(InputRecord, IPBOARDCAPVACTORG) == 24);
static_assert(offsetof(InputRecord, IPBOARDCAPHACTSTD) == 26);
static_assert(offsetof(InputRecord, IPBOARDCAPVACTSTD) == 28);
static_assert(offsetof(InputRecord, IPBOARDID) == 30);
static_assert(offsetof(InputRecord, reserved31) == 31);
static_assert(offsetof(InputRecord, IPBOARDEDIDSLOT) == 32);
static_assert(offsetof(InputRecord, IPBOARDEDIDINDEX) == 33);
static_assert(offsetof(InputRecord, IPBOARD_EDIDGAMMA) == 34);
static_assert(offsetof(InputRecord, IPBOARD_EDIDHACT) == 38);
static_assert(offsetof(InputRecord, IPBOARD_EDIDVACT) == 42);
static_assert(offsetof(InputRecord, IPBOARD_EDIDFPS) == 46);
static_assert(offsetof(InputRecord, IPBOARD_EDIDHTOTAL) == 50);
static_assert(offsetof(InputRecord, IPBOARD_EDIDVTOTAL) == 54);
static_assert(offsetof(InputRecord, IPBOARD_EDIDHSYNC) == 58);
static_assert(offsetof(InputRecord, IPBOARD_EDIDVSYNC) == 62);
static_assert(offsetof(InputRecord, preCrop) == 66);
static_assert(offsetof(InputRecord, dpParts) == 122);
static_assert(offsetof(InputRecord, reserved134) == 134);
static_assert(offsetof(InputRecord, vgaAdjust) == 136);

static_assert(sizeof(EthEntry) == 14);
static_assert(offsetof(EthEntry, ETHSLOT) == 0);
static_assert(offsetof(EthEntry, ETHINDEX) == 1);
static_assert(offsetof(EthEntry, ETHONOFF) == 2);
static_assert(offsetof(EthEntry, reserved3) == 3);
static_assert(offsetof(EthEntry, ETHID) == 12);
static_assert(offsetof(EthEntry, ETHAREA) == 13);

static_assert(sizeof(AuxLoopTable) == 9);
static_assert(offsetof(AuxLoopTable, auxLoopSlot) == 0);
static_assert(offsetof(AuxLoopTable, auxLoopIndex) == 3);
static_assert(offsetof(AuxLoopTable, auxLoopFlag) == 6);

static_assert(sizeof(MvBusWindow) == 36);
static_assert(offsetof(MvBusWindow, mvShown) == 0);
static_assert(offsetof(MvBusWindow, mvKind) == 1);
static_assert(offsetof(MvBusWindow, reserved2) == 2);
static_assert(offsetof(MvBusWindow, mvNumber) == 3);
static_assert(offsetof(MvBusWindow, mvX) == 4);
static_assert(offsetof(MvBusWindow, mvY) == 8);
static_assert(offsetof(MvBusWindow, mvWidth) == 12);
static_assert(offsetof(MvBusWindow, mvHeight) == 16);
static_assert(offsetof(MvBusWindow, mvSecondRect) == 20);

static_assert(sizeof(MvInputWindow) == 12);
static_assert(offsetof(MvInputWindow, mvShown) == 0);
static_assert(offsetof(MvInputWindow, mvInput) == 1);
static_assert(offsetof(MvInputWindow, mvPage) == 2);
static_assert(offsetof(MvInputWindow, mvNumber) == 3);
static_assert(offsetof(MvInputWindow, mvX) == 4);
static_assert(offsetof(MvInputWindow, mvY) == 6);
static_assert(offsetof(MvInputWindow, mvWidth) == 8);
static_assert(offsetof(MvInputWindow, mvHeight) == 10);

// Holds only where pointers are 8 bytes wide; a 32-bit build stops here.
static_assert(sizeof(LabelText) == 8);
// offsetof is guaranteed only for standard-layout types. LabelText meets this with a single
// private data member and no virtual functions, although it is not trivially copyable.
static_assert(std::is_standard_layout_v<OsdLabelRecord>);
static_assert(sizeof(OsdLabelRecord) == 40);
static_assert(offsetof(OsdLabelRecord, labelX) == 0);
static_assert(offsetof(OsdLabelRecord, labelY) == 4);
static_assert(offsetof(OsdLabelRecord, labelWidth) == 8);
static_assert(offsetof(OsdLabelRecord, labelHeight) == 12);
static_assert(offsetof(OsdLabelRecord, labelNumber) == 16);
static_assert(offsetof(OsdLabelRecord, reserved17) == 17);
static_assert(offsetof(OsdLabelRecord, labelText) == 24);
static_assert(offsetof(OsdLabelRecord, labelRed) == 32);
static_assert(offsetof(OsdLabelRecord, labelGreen) == 33);
static_assert(offsetof(OsdLabelRecord, labelBlue) == 34);
static_assert(offsetof(OsdLabelRecord, labelSize) == 35);
static_assert(offsetof(OsdLabelRecord, labelShown) == 36);
static_assert(offsetof(OsdLabelRecord, reserved37) == 37);

static_assert(sizeof(BoardInfoRecord) == 12);
static_assert(offsetof(BoardInfoRecord, infoKind) == 0);
static_assert(offsetof(BoardInfoRecord, infoSlot) == 4);
static_assert(offsetof(BoardInfoRecord, reserved5) == 5);
static_assert(offsetof(BoardInfoRecord, infoVersionA) == 6);
static_assert(offsetof(BoardInfoRecord, infoVersionF) == 8);
static_assert(offsetof(BoardInfoRecord, infoVersionExtra) == 10);

static_assert(sizeof(BoardStatus) == 44);
static_assert(offsetof(BoardStatus, slotTemperature) == 0);
static_assert(offsetof(BoardStatus, controlTemperature) == 16);
static_assert(offsetof(BoardStatus, fanStopped) == 18);
static_assert(offsetof(BoardStatus, errorSlotA) == 23);
static_assert(offsetof(BoardStatus, errorIndexA) == 24);
static_assert(offsetof(BoardStatus, errorSlotB) == 25);
static_assert(offsetof(BoardStatus, errorIndexB) == 26);
static_assert(offsetof(BoardStatus, controlElectricalError) == 27);
static_assert(offsetof(BoardStatus, slotElectricalError) == 28);

// Trivially copyable types may be copied with memcpy. InputRecord's check also covers
// PreCropWindow and DpPart, which it embeds; OsdLabelRecord could not pass because LabelText
// defines its own copying.
static_assert(std::is_trivially_copyable_v<BoardSlot> && std::is_trivially_copyable_v<InputRecord> &&
              std::is_trivially_copyable_v<EthEntry> && std::is_trivially_copyable_v<MvBusWindow> &&
              std::is_trivially_copyable_v<BoardInfoRecord> && std::is_trivially_copyable_v<BoardStatus>);
