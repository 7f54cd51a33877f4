// The wire layout of a machine's state: every field written through the
// struct lands at the absolute byte offset the device link expects. The
// offsets below are written out by hand, not taken from the struct code.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "core/records/key_record.h"
#include "core/records/machine_state.h"

namespace {

// One row of the layout table. The setter reaches a member by its name in the struct, while offset
// and width say by hand where its bytes must appear, so the two descriptions can be checked
// against each other.
struct Field {
  const char* name;
  // Counted from the start of MachineState, not from the record that holds the member.
  size_t offset;  // absolute offset in the state
  int width;      // bytes
  // Takes the value as 32 bits whatever the member's width; the cast inside F cuts it down to the
  // member's own type.
  std::function<void(MachineState&, uint32_t)> set;
};

// Builds a Field from a member path. The path is also turned into text, so a failure can name it.
// For an array element such as effectStatus[0], decltype yields a reference type, and the
// reference has to be stripped before the cast can make a plain value. The width is given by hand,
// not taken from sizeof, so a member of a narrower type shows up as a mismatch.
#define F(off, w, member) \
  Field { #member, size_t(off), w, [](MachineState& s, uint32_t v) { s.member = static_cast<std::remove_cvref_t<decltype(s.member)>>(v); } }

// Bases of the records used below.
constexpr size_t kMain1 = 4 + 1608;                 // Main block 1
// A block has 8 bytes of its own fields, then outputs of 44 bytes. Output 2 of block 1 is
// therefore at 1612 + 8 + 88 = 1708. Using an index above zero tests the record size as well as
// the start of the array.
constexpr size_t kMain1Out2 = kMain1 + 8 + 2 * 44;   // its output 2
// Layers begin where eight outputs end, 8 + 8 * 44 = 360, and take 52 bytes apiece. Layer 3 of
// block 1 is at 1612 + 360 + 156 = 2128.
constexpr size_t kMain1Layer3 = kMain1 + 360 + 3 * 52;
// Blends follow sixteen layers, 360 + 16 * 52 = 1192. Eight of them at 52 bytes end at 1608, which
// is the block size used for kMain1.
constexpr size_t kMain1Blend5 = kMain1 + 1192 + 5 * 52;
// Two main blocks end at 4 + 2 * 1608 = 3220, and eight timing records of 22 bytes bring the
// effects to 3396. A change in the size of an earlier record moves the bases after it too.
constexpr size_t kEffect6 = 3396 + 6 * 14;
constexpr size_t kBoard7 = 3516 + 7 * 10;
// An input record is 156 bytes, so input 9 starts at 3636 + 1404 = 5040. Forty such records reach
// exactly to 9876, where the ethMap records begin.
constexpr size_t kInput9 = 3636 + 9 * 156;
// Record 17 takes bytes 10114 to 10127, directly before auxProgramBlock at 10128.
constexpr size_t kEth17 = 9876 + 17 * 14;
// Directly after the four bytes of auxProgramBlock. The auxiliary blocks use the same inner
// offsets as the main ones, so the table adds 1608, 360 and 1192 to this base again.
constexpr size_t kAux0 = 10132;
// Window 4 starts at 13680 and its 36 bytes end at 13716, where the input windows begin.
constexpr size_t kMvBus4 = 13536 + 4 * 36;
// Window 9 starts at 13824 and ends at 13836. Four reserved bytes then lead up to the labels at
// 13840.
constexpr size_t kMvIn9 = 13716 + 9 * 12;
// Label 39 starts at 15400 and ends at 15440, the offset of controlBoardInfo.
constexpr size_t kLabel39 = 13840 + 39 * 40;
constexpr size_t kOutInfo5 = 15452 + 5 * 12;
// Input entry 9 starts at 15632 and ends at 15644, where boardStatus begins. The output entries
// before it have the same 12-byte size.
constexpr size_t kInInfo9 = 15524 + 9 * 12;

// The rows pick sample elements, mostly with an index above zero, so that a wrong record size
// shifts them. A row's position sets the value it is tested with. When a member is added to the
// struct, a row for it belongs here: the comparison expects zero in bytes that no row covers, so
// an unlisted member is checked just for being zero.
std::vector<Field> Fields() {
  return {
      F(0, 4, mainProgramBlock),
      F(4, 2, mainBlocks[0].OPBRIGHTNESS),
      F(kMain1 + 2, 2, mainBlocks[1].OPCONTRAST),
      F(kMain1 + 4, 2, mainBlocks[1].EDGEBLENDONOFF),
      F(kMain1 + 6, 2, mainBlocks[1].reserved6),
      F(kMain1Out2 + 0, 1, mainBlocks[1].outputs[2].OPBOARDSLOT),
      F(kMain1Out2 + 1, 1, mainBlocks[1].outputs[2].OPBOARDINDEX),
      F(kMain1Out2 + 2, 1, mainBlocks[1].outputs[2].reserved2),
      F(kMain1Out2 + 3, 1, mainBlocks[1].outputs[2].reserved3),
      F(kMain1Out2 + 4, 4, mainBlocks[1].outputs[2].OUTPUTHS),
      F(kMain1Out2 + 8, 4, mainBlocks[1].outputs[2].OUTPUTVS),
      F(kMain1Out2 + 12, 2, mainBlocks[1].outputs[2].OUTPUTHACT),
      F(kMain1Out2 + 14, 2, mainBlocks[1].outputs[2].OUTPUTVACT),
      F(kMain1Out2 + 16, 2, mainBlocks[1].outputs[2].OUTPUTDISPHS),
      F(kMain1Out2 + 18, 2, mainBlocks[1].outputs[2].OUTPUTDISPVS),
      F(kMain1Out2 + 20, 2, mainBlocks[1].outputs[2].OUTPUTDISPHACT),
      F(kMain1Out2 + 22, 2, mainBlocks[1].outputs[2].OUTPUTDISPVACT),
      F(kMain1Out2 + 24, 2, mainBlocks[1].outputs[2].OPPANELHACT),
      F(kMain1Out2 + 26, 2, mainBlocks[1].outputs[2].OPPANELVACT),
      F(kMain1Out2 + 28, 1, mainBlocks[1].outputs[2].OPPANELINDEX),
      F(kMain1Out2 + 29, 1, mainBlocks[1].outputs[2].reserved29[0]),
      F(kMain1Out2 + 31, 1, mainBlocks[1].outputs[2].reserved29[2]),
      F(kMain1Out2 + 32, 4, mainBlocks[1].outputs[2].OPLOGOINFO),
      F(kMain1Out2 + 36, 1, mainBlocks[1].outputs[2].OPBKG_R),
      F(kMain1Out2 + 37, 1, mainBlocks[1].outputs[2].OPBKG_G),
      F(kMain1Out2 + 38, 1, mainBlocks[1].outputs[2].OPBKG_B),
      F(kMain1Out2 + 39, 1, mainBlocks[1].outputs[2].OUTPUTONOFF),
      F(kMain1Out2 + 40, 1, mainBlocks[1].outputs[2].OPBRIGHTNESS),
      F(kMain1Out2 + 41, 1, mainBlocks[1].outputs[2].OPCONTRAST),
      F(kMain1Out2 + 42, 1, mainBlocks[1].outputs[2].reserved42[0]),
      F(kMain1Out2 + 43, 1, mainBlocks[1].outputs[2].reserved42[1]),
      F(kMain1Layer3 + 0, 1, mainBlocks[1].layers[3].VSKEY),
      F(kMain1Layer3 + 1, 1, mainBlocks[1].layers[3].VSBOARDSLOT),
      F(kMain1Layer3 + 2, 1, mainBlocks[1].layers[3].VSBOARDINDEX),
      F(kMain1Layer3 + 3, 1, mainBlocks[1].layers[3].VSZOOMONOFF),
      F(kMain1Layer3 + 4, 2, mainBlocks[1].layers[3].VSZOOMHS),
      F(kMain1Layer3 + 6, 2, mainBlocks[1].layers[3].VSZOOMVS),
      F(kMain1Layer3 + 8, 2, mainBlocks[1].layers[3].VSZOOMHACT),
      F(kMain1Layer3 + 10, 2, mainBlocks[1].layers[3].VSZOOMVACT),
      F(kMain1Layer3 + 12, 2, mainBlocks[1].layers[3].VSZOOMHORG),
      F(kMain1Layer3 + 14, 2, mainBlocks[1].layers[3].VSZOOMVORG),
      F(kMain1Layer3 + 16, 4, mainBlocks[1].layers[3].VSHS),
      F(kMain1Layer3 + 20, 4, mainBlocks[1].layers[3].VSVS),
      F(kMain1Layer3 + 24, 4, mainBlocks[1].layers[3].VSHACT),
      F(kMain1Layer3 + 28, 4, mainBlocks[1].layers[3].VSVACT),
      F(kMain1Layer3 + 32, 1, mainBlocks[1].layers[3].VSONOFF),
      F(kMain1Layer3 + 33, 1, mainBlocks[1].layers[3].VSAREA),
      F(kMain1Layer3 + 34, 1, mainBlocks[1].layers[3].VSALPHA),
      F(kMain1Layer3 + 35, 1, mainBlocks[1].layers[3].VSCOLORKEYONOFF),
      F(kMain1Layer3 + 36, 1, mainBlocks[1].layers[3].VSRMIN),
      F(kMain1Layer3 + 37, 1, mainBlocks[1].layers[3].VSRMAX),
      F(kMain1Layer3 + 38, 1, mainBlocks[1].layers[3].VSGMIN),
      F(kMain1Layer3 + 39, 1, mainBlocks[1].layers[3].VSGMAX),
      F(kMain1Layer3 + 40, 1, mainBlocks[1].layers[3].VSBMIN),
      F(kMain1Layer3 + 41, 1, mainBlocks[1].layers[3].VSBMAX),
      F(kMain1Layer3 + 42, 1, mainBlocks[1].layers[3].VSCOLORKEY1ONOFF),
      F(kMain1Layer3 + 43, 1, mainBlocks[1].layers[3].VSR1MIN),
      F(kMain1Layer3 + 44, 1, mainBlocks[1].layers[3].VSR1MAX),
      F(kMain1Layer3 + 45, 1, mainBlocks[1].layers[3].VSG1MIN),
      F(kMain1Layer3 + 46, 1, mainBlocks[1].layers[3].VSG1MAX),
      F(kMain1Layer3 + 47, 1, mainBlocks[1].layers[3].VSB1MIN),
      F(kMain1Layer3 + 48, 1, mainBlocks[1].layers[3].VSB1MAX),
      F(kMain1Layer3 + 49, 1, mainBlocks[1].layers[3].keyLayerIndex),
      F(kMain1Layer3 + 50, 1, mainBlocks[1].layers[3].reserved50[0]),
      F(kMain1Blend5 + 0, 1, mainBlocks[1].blends[5].edges[0].edgeOn),
      F(kMain1Blend5 + 8 + 1, 1, mainBlocks[1].blends[5].edges[1].edgeSide),
      F(kMain1Blend5 + 16 + 2, 1, mainBlocks[1].blends[5].edges[2].edgeGamma),
      F(kMain1Blend5 + 24 + 3, 1, mainBlocks[1].blends[5].edges[3].edgeTable),
      F(kMain1Blend5 + 24 + 4, 2, mainBlocks[1].blends[5].edges[3].edgeParam1),
      F(kMain1Blend5 + 24 + 6, 2, mainBlocks[1].blends[5].edges[3].edgeParam2),
      F(kMain1Blend5 + 32, 1, mainBlocks[1].blends[5].curveHeader[0]),
      F(kMain1Blend5 + 36, 1, mainBlocks[1].blends[5].customCurve[0]),
      F(kMain1Blend5 + 51, 1, mainBlocks[1].blends[5].customCurve[15]),
      F(3220, 2, mainOutputTimings[0].values[0]),
      F(3220 + 7 * 22 + 20, 2, mainOutputTimings[7].values[10]),
      F(kEffect6 + 0, 1, effects[6].reserved0),
      F(kEffect6 + 1, 1, effects[6].effectType),
      F(kEffect6 + 2, 2, effects[6].effectAreaX),
      F(kEffect6 + 4, 2, effects[6].effectAreaY),
      F(kEffect6 + 6, 2, effects[6].effectAreaWidth),
      F(kEffect6 + 8, 2, effects[6].effectAreaHeight),
      F(kEffect6 + 10, 1, effects[6].effectOutput),
      F(kEffect6 + 11, 1, effects[6].effectGroupFlag),
      F(kEffect6 + 12, 1, effects[6].effectGroup),
      F(kEffect6 + 13, 1, effects[6].effectAdvance),
      F(3508, 1, effectStatus[0]),
      F(3513, 1, effectStatus[5]),
      F(3514, 2, reserved3514),
      F(kBoard7 + 0, 1, boards[7].OPBOARDSLOT),
      F(kBoard7 + 1, 1, boards[7].OPBOARDINDEX),
      F(kBoard7 + 2, 1, boards[7].OPBOARDTYPE),
      F(kBoard7 + 3, 1, boards[7].reserved3),
      F(kBoard7 + 4, 2, boards[7].OPBOARDFPGAVER),
      F(kBoard7 + 6, 1, boards[7].OPBOARDACKED),
      F(kBoard7 + 7, 1, boards[7].OPBOARDID),
      F(kBoard7 + 8, 2, boards[7].boardVersion),
      F(kInput9 + 0, 1, inputs[9].IPBOARDSLOT),
      F(kInput9 + 1, 1, inputs[9].IPBOARDINDEX),
      F(kInput9 + 2, 1, inputs[9].IPBOARDTYPE),
      F(kInput9 + 3, 1, inputs[9].IPBOARD4KPort),
      F(kInput9 + 4, 1, inputs[9].inputNumber),
      F(kInput9 + 5, 1, inputs[9].reserved5),
      F(kInput9 + 6, 2, inputs[9].IPBOARDBRIGHTNESS),
      F(kInput9 + 8, 2, inputs[9].IPBOARDCONTRAST),
      F(kInput9 + 10, 2, inputs[9].IPBOARDSATURATION),
      F(kInput9 + 12, 1, inputs[9].IPBOARDCAPONOFF),
      F(kInput9 + 13, 1, inputs[9].reserved13),
      F(kInput9 + 14, 2, inputs[9].IPBOARDCAPHS),
      F(kInput9 + 16, 2, inputs[9].IPBOARDCAPVS),
      F(kInput9 + 18, 2, inputs[9].IPBOARDCAPHACT),
      F(kInput9 + 20, 2, inputs[9].IPBOARDCAPVACT),
      F(kInput9 + 22, 2, inputs[9].IPBOARDCAPHACTORG),
      F(kInput9 + 24, 2, inputs[9].IPBOARDCAPVACTORG),
      F(kInput9 + 26, 2, inputs[9].IPBOARDCAPHACTSTD),
      F(kInput9 + 28, 2, inputs[9].IPBOARDCAPVACTSTD),
      F(kInput9 + 30, 1, inputs[9].IPBOARDID),
      F(kInput9 + 31, 1, inputs[9].reserved31),
      F(kInput9 + 32, 1, inputs[9].IPBOARDEDIDSLOT),
      F(kInput9 + 33, 1, inputs[9].IPBOARDEDIDINDEX),
      F(kInput9 + 34, 2, inputs[9].IPBOARD_EDIDGAMMA[0]),
      F(kInput9 + 36, 2, inputs[9].IPBOARD_EDIDGAMMA[1]),
      F(kInput9 + 38, 2, inputs[9].IPBOARD_EDIDHACT[0]),
      F(kInput9 + 42, 2, inputs[9].IPBOARD_EDIDVACT[0]),
      F(kInput9 + 46, 2, inputs[9].IPBOARD_EDIDFPS[0]),
      F(kInput9 + 50, 2, inputs[9].IPBOARD_EDIDHTOTAL[0]),
      F(kInput9 + 54, 2, inputs[9].IPBOARD_EDIDVTOTAL[0]),
      F(kInput9 + 58, 2, inputs[9].IPBOARD_EDIDHSYNC[0]),
      F(kInput9 + 64, 2, inputs[9].IPBOARD_EDIDVSYNC[1]),
      F(kInput9 + 66 + 14 * 3 + 0, 1, inputs[9].preCrop[3].IPBOARD4KSLOT),
      F(kInput9 + 66 + 14 * 3 + 1, 1, inputs[9].preCrop[3].partNumber),
      F(kInput9 + 66 + 14 * 3 + 2, 2, inputs[9].preCrop[3].IPBOARD4KHS),
      F(kInput9 + 66 + 14 * 3 + 4, 2, inputs[9].preCrop[3].IPBOARD4KVS),
      F(kInput9 + 66 + 14 * 3 + 6, 2, inputs[9].preCrop[3].IPBOARD4KHACT),
      F(kInput9 + 66 + 14 * 3 + 8, 2, inputs[9].preCrop[3].IPBOARD4KVACT),
      F(kInput9 + 66 + 14 * 3 + 10, 2, inputs[9].preCrop[3].IPBOARD4KSTANDHACT),
      F(kInput9 + 66 + 14 * 3 + 12, 2, inputs[9].preCrop[3].IPBOARD4KSTANDVACT),
      F(kInput9 + 122 + 3 * 1 + 0, 1, inputs[9].dpParts[1].reserved0[0]),
      F(kInput9 + 122 + 3 * 1 + 2, 1, inputs[9].dpParts[1].dpPartNumber),
      F(kInput9 + 122 + 3 * 3 + 2, 1, inputs[9].dpParts[3].dpPartNumber),
      F(kInput9 + 134, 1, inputs[9].reserved134[0]),
      F(kInput9 + 136, 1, inputs[9].vgaAdjust[0]),
      F(kInput9 + 155, 1, inputs[9].vgaAdjust[19]),
      F(kEth17 + 0, 1, ethMap[17].ETHSLOT),
      F(kEth17 + 1, 1, ethMap[17].ETHINDEX),
      F(kEth17 + 2, 1, ethMap[17].ETHONOFF),
      F(kEth17 + 3, 1, ethMap[17].reserved3[0]),
      F(kEth17 + 11, 1, ethMap[17].reserved3[8]),
      F(kEth17 + 12, 1, ethMap[17].ETHID),
      F(kEth17 + 13, 1, ethMap[17].ETHAREA),
      F(10128, 4, auxProgramBlock),
      F(kAux0 + 0, 2, auxBlocks[0].OPBRIGHTNESS),
      F(kAux0 + 8 + 7 * 44 + 4, 4, auxBlocks[0].outputs[7].OUTPUTHS),
      F(kAux0 + 1608 + 360 + 15 * 52 + 33, 1, auxBlocks[1].layers[15].VSAREA),
      F(kAux0 + 1608 + 1192 + 7 * 52 + 51, 1, auxBlocks[1].blends[7].customCurve[15]),
      F(13348, 2, auxOutputTimings[0].values[0]),
      F(13348 + 7 * 22 + 20, 2, auxOutputTimings[7].values[10]),
      F(13524 + 0, 1, auxLoop.auxLoopSlot[0]),
      F(13524 + 3 + 1, 1, auxLoop.auxLoopIndex[1]),
      F(13524 + 6 + 2, 1, auxLoop.auxLoopFlag[2]),
      F(kMvBus4 + 0, 1, mvBusWindows[4].mvShown),
      F(kMvBus4 + 1, 1, mvBusWindows[4].mvKind),
      F(kMvBus4 + 2, 1, mvBusWindows[4].reserved2),
      F(kMvBus4 + 3, 1, mvBusWindows[4].mvNumber),
      F(kMvBus4 + 4, 4, mvBusWindows[4].mvX),
      F(kMvBus4 + 8, 4, mvBusWindows[4].mvY),
      F(kMvBus4 + 12, 4, mvBusWindows[4].mvWidth),
      F(kMvBus4 + 16, 4, mvBusWindows[4].mvHeight),
      F(kMvBus4 + 20, 4, mvBusWindows[4].mvSecondRect[0]),
      F(kMvBus4 + 32, 4, mvBusWindows[4].mvSecondRect[3]),
      F(kMvIn9 + 0, 1, mvInputWindows[9].mvShown),
      F(kMvIn9 + 1, 1, mvInputWindows[9].mvInput),
      F(kMvIn9 + 2, 1, mvInputWindows[9].mvPage),
      F(kMvIn9 + 3, 1, mvInputWindows[9].mvNumber),
      F(kMvIn9 + 4, 2, mvInputWindows[9].mvX),
      F(kMvIn9 + 6, 2, mvInputWindows[9].mvY),
      F(kMvIn9 + 8, 2, mvInputWindows[9].mvWidth),
      F(kMvIn9 + 10, 2, mvInputWindows[9].mvHeight),
      F(kLabel39 + 0, 4, osdLabels[39].labelX),
      F(kLabel39 + 4, 4, osdLabels[39].labelY),
      F(kLabel39 + 8, 4, osdLabels[39].labelWidth),
      F(kLabel39 + 12, 4, osdLabels[39].labelHeight),
      F(kLabel39 + 16, 1, osdLabels[39].labelNumber),
      F(kLabel39 + 17, 1, osdLabels[39].reserved17[0]),
      F(kLabel39 + 23, 1, osdLabels[39].reserved17[6]),
      F(kLabel39 + 32, 1, osdLabels[39].labelRed),
      F(kLabel39 + 33, 1, osdLabels[39].labelGreen),
      F(kLabel39 + 34, 1, osdLabels[39].labelBlue),
      F(kLabel39 + 35, 1, osdLabels[39].labelSize),
      F(kLabel39 + 36, 1, osdLabels[39].labelShown),
      F(kLabel39 + 37, 1, osdLabels[39].reserved37[0]),
      F(15440 + 0, 4, controlBoardInfo.infoKind),
      F(15440 + 4, 1, controlBoardInfo.infoSlot),
      F(15440 + 5, 1, controlBoardInfo.reserved5),
      F(15440 + 6, 2, controlBoardInfo.infoVersionA),
      F(15440 + 8, 2, controlBoardInfo.infoVersionF),
      F(15440 + 10, 2, controlBoardInfo.infoVersionExtra),
      F(kOutInfo5 + 0, 4, outputBoardInfo[5].infoKind),
      F(kOutInfo5 + 10, 2, outputBoardInfo[5].infoVersionExtra),
      F(kInInfo9 + 4, 1, inputBoardInfo[9].infoSlot),
      F(kInInfo9 + 8, 2, inputBoardInfo[9].infoVersionF),
      F(15644 + 0, 1, boardStatus.slotTemperature[0]),
      F(15644 + 15, 1, boardStatus.slotTemperature[15]),
      F(15644 + 16, 1, boardStatus.controlTemperature[0]),
      F(15644 + 17, 1, boardStatus.controlTemperature[1]),
      F(15644 + 18, 1, boardStatus.fanStopped[0]),
      F(15644 + 22, 1, boardStatus.fanStopped[4]),
      F(15644 + 23, 1, boardStatus.errorSlotA),
      F(15644 + 24, 1, boardStatus.errorIndexA),
      F(15644 + 25, 1, boardStatus.errorSlotB),
      F(15644 + 26, 1, boardStatus.errorIndexB),
      F(15644 + 27, 1, boardStatus.controlElectricalError),
      F(15644 + 28, 1, boardStatus.slotElectricalError[0]),
      F(15644 + 43, 1, boardStatus.slotElectricalError[15]),
      F(15688, 1, bkgSlotMasks[0]),
      F(15699, 1, bkgSlotMasks[11]),
      F(15700, 1, statusByte28),
      F(13533, 1, reserved13533[0]),
      F(13836, 1, reserved13836[0]),
      F(15701, 1, reserved15701[0]),
      F(15703, 1, reserved15701[2]),
  };
}
#undef F

// A distinct non-zero value per field, so a field written one byte off or in
// the wrong byte order cannot match.
uint32_t ValueFor(size_t i, int width) {
  uint32_t v = 0;
  // Byte b of row i is (i * 5 + b + 1) % 251 + 1, which lies between 1 and 251. Row 0 with width 4
  // gives the bytes 2, 3, 4, 5, that is 0x05040302. The step of 5 is larger than the widest field,
  // so neighbouring rows share no byte value; values repeat after 251 rows.
  for (int b = 0; b < width; ++b) v |= uint32_t((i * 5 + size_t(b) + 1) % 251 + 1) << (8 * b);
  return v;
}

// Picks out bytes 24 to 31 of a label record, between the end of reserved17 and labelRed. The
// table has no row for them, so the comparison has to leave them out. Offset 13864 is 24 bytes
// into label 0 and gives true; 13872 is its labelRed and gives false.
bool IsLabelHandleByte(size_t offset) {
  // The lower bound must be tested before the subtraction below, because size_t would wrap for a
  // smaller offset. The upper bound, 15440, is already the first byte after the labels.
  if (offset < 13840 || offset >= 13840 + 40 * 40) return false;
  const size_t inRecord = (offset - 13840) % 40;
  return inRecord >= 24 && inRecord < 32;
}

}  // namespace

// Builds two images of the state from the same values: one by writing through the struct, the
// other by placing bytes at the table's offsets. The comparison covers the whole state, so it
// catches a misplaced field and also a stray write between fields.
TEST(RecordsLayout, FieldsLandAtTheirWireOffsets) {
  const std::vector<Field> fields = Fields();
  // 15704 is the end of reserved15701, three bytes from 15701. The zero fill is the expected
  // content of bytes that no row sets, which means a new MachineState has to start with zeros
  // there.
  std::vector<uint8_t> expected(15704, 0);
  auto state = std::make_unique<MachineState>();
  for (size_t i = 0; i < fields.size(); ++i) {
    const uint32_t v = ValueFor(i, fields[i].width);
    fields[i].set(*state, v);
    // Shifting places the lowest byte first whatever the host's byte order. The state is copied as
    // it lies in memory, so the two images agree on a little-endian host.
    for (int b = 0; b < fields[i].width; ++b) expected[fields[i].offset + size_t(b)] = uint8_t(v >> (8 * b));
  }
  std::vector<uint8_t> actual(sizeof(MachineState));
  std::memcpy(actual.data(), static_cast<const void*>(state.get()), actual.size());
  // Must stop the test on a difference: the loop below runs to the expected size and would read
  // past the end of a shorter state.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t offset = 0; offset < expected.size(); ++offset) {
    if (IsLabelHandleByte(offset)) continue;
    if (actual[offset] != expected[offset]) {
      // Stays as it is when a byte outside the table's fields is not zero. Otherwise the search
      // finds the field that should own the byte, which need not be the one whose write landed
      // there.
      const char* owner = "(no field)";
      for (const Field& f : fields)
        if (offset >= f.offset && offset < f.offset + size_t(f.width)) owner = f.name;
      ADD_FAILURE() << "byte " << offset << " is " << int(actual[offset]) << ", expected " << int(expected[offset])
                    << " from " << owner;
      // One misplaced member usually shifts what follows it, so the first difference is the useful
      // one and further reports would bury it.
      return;
    }
  }
}

// Gives the six members the values 1 to 6 in wire order, so two swapped members or a padding byte
// between them would break the run.
TEST(RecordsLayout, KeyRecordBytes) {
  KeyRecord key;
  key.lampA = 1;
  key.lampB = 2;
  key.pressed = 3;
  key.reserved3 = 4;
  key.mode = 5;
  key.changed = 6;
  uint8_t bytes[6];
  std::memcpy(bytes, &key, 6);
  const uint8_t expected[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 6));
}

// The signal types an input record carries, as the machine sends them.
TEST(RecordsLayout, InputTypesKeepTheMachinesNumbers) {
  // The numbers go from 6 straight to 12, so the constants cannot be renumbered as one unbroken
  // sequence. The expected values are literals for the same reason: a changed constant must fail
  // here.
  const struct {
    const char* name;
    int value, expected;
  } types[] = {{"AV", kInputTypeAv, 0},          {"VGA", kInputTypeVga, 1},   {"DVI", kInputTypeDvi, 2},
               {"HDMI", kInputTypeHdmi, 3},      {"SDI", kInputTypeSdi, 4},   {"DP", kInputTypeDisplayPort, 5},
               {"Eth", kInputTypeEthernet, 6},   {"4K", kInputType4K, 12},    {"LINK", kInputTypeLink, 13},
               {"none", kInputTypeNone, 14}};
  for (const auto& t : types) EXPECT_EQ(t.value, t.expected) << t.name;
}

TEST(RecordsLayout, OutputIdHasSlotInLowByte) {
  // The slot and the index differ on purpose: 3 + 1 * 256 is 0x0103, while swapped bytes would
  // give 0x0301.
  OutputRecord out;
  out.OPBOARDSLOT = 3;
  out.OPBOARDINDEX = 1;
  EXPECT_EQ(0x0103, out.OutputId());
}

// Copy construction and assignment: deep label copies; the three reserved
// gaps between members are not copied.
TEST(RecordsCopy, LabelTextsAreIndependentAfterCopy) {
  auto source = std::make_unique<MachineState>();
  source->osdLabels[7].labelText.Assign(u"Camera 1");
  source->osdLabels[7].labelRed = 200;

  // The copy constructor and the assignment below are separate paths, and both have to give the
  // new state a text of its own.
  auto copy = std::make_unique<MachineState>(*source);
  auto assigned = std::make_unique<MachineState>();
  // Gives the target a text beforehand, so the assignment has to replace existing content and not
  // just fill an empty label.
  assigned->osdLabels[7].labelText.Assign(u"old");
  *assigned = *source;

  // Changes one copy to another text and empties the other. If either still shared its text with
  // the source, the source would no longer read "Camera 1".
  copy->osdLabels[7].labelText.Assign(u"Changed");
  assigned->osdLabels[7].labelText.Assign(u"");
  EXPECT_EQ(u"Camera 1", source->osdLabels[7].labelText.View());
  EXPECT_EQ(u"Changed", copy->osdLabels[7].labelText.View());
  EXPECT_TRUE(assigned->osdLabels[7].labelText.IsEmpty());
  // An ordinary member next to the text has to come across too, by both ways of copying.
  EXPECT_EQ(200, copy->osdLabels[7].labelRed);
  EXPECT_EQ(200, assigned->osdLabels[7].labelRed);
}

TEST(RecordsCopy, ReservedGapsStayWithTheTargetButRecordReservedBytesTravel) {
  // Marks one byte in each of the three gaps, then reserved members that do have to be copied.
  // Being named reserved does not decide it: reserved3514 lies directly in the state, as the gaps
  // do, and still travels.
  auto source = std::make_unique<MachineState>();
  source->reserved13533[1] = 0xA1;
  source->reserved13836[2] = 0xA2;
  source->reserved15701[0] = 0xA3;
  source->reserved3514 = 0x1234;
  source->inputs[5].reserved134[1] = 0xB1;
  source->mainBlocks[0].outputs[3].reserved29[2] = 0xB2;
  // This byte at 15700 is copied although the gap right behind it, at 15701, is not, so a block
  // copy of the tail must end exactly between them.
  source->statusByte28 = 0x28;

  auto target = std::make_unique<MachineState>();
  // Values that are neither zero nor the source's tell the outcomes apart: 0x11 means kept, 0xA1
  // would mean copied and 0 would mean cleared.
  target->reserved13533[1] = 0x11;
  target->reserved13836[2] = 0x22;
  target->reserved15701[0] = 0x33;
  *target = *source;
  EXPECT_EQ(0x11, target->reserved13533[1]);
  EXPECT_EQ(0x22, target->reserved13836[2]);
  EXPECT_EQ(0x33, target->reserved15701[0]);
  EXPECT_EQ(0x1234, target->reserved3514);
  EXPECT_EQ(0xB1, target->inputs[5].reserved134[1]);
  EXPECT_EQ(0xB2, target->mainBlocks[0].outputs[3].reserved29[2]);
  EXPECT_EQ(0x28, target->statusByte28);

  // A newly constructed state has no earlier gap bytes to keep, so they must read zero and not the
  // source's 0xA1, 0xA2 and 0xA3. Reserved bytes inside a record are still copied, as with
  // assignment.
  auto constructed = std::make_unique<MachineState>(*source);
  EXPECT_EQ(0, constructed->reserved13533[1]);
  EXPECT_EQ(0, constructed->reserved13836[2]);
  EXPECT_EQ(0, constructed->reserved15701[0]);
  EXPECT_EQ(0xB1, constructed->inputs[5].reserved134[1]);
}
