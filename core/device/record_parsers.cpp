// Storing the records a machine reports: display blocks, inputs, the ETH map,
// the multiviewer, and the records that describe a machine as a whole.
// Every place taken from a record is checked against its table first.
#include <QString>
#include <cstring>

#include "core/device/command_codes.h"
#include "core/log.h"
#include "core/records/status_records.h"
#include "core/state/machine_list.h"
#include "core/files/project_paths.h"
#include "core/device/section_sender.h"
#include "core/system_context.h"

namespace {

// Calls f(record) for every machine with that IP text, until f returns true.
// A record from a machine that is not in the list leaves one line. This is
// the parsers' store step: UI thread only.
template <typename F>
bool ForEachMachine(MachineList& machines, const char* ip, F f) {
  AssertUiThread();
  if (!ip) return false;
  bool known = false;
  for (MachineRecord& m : machines) {
    if (!zeb::SameIpText(m.ipText, ip)) continue;
    known = true;
    if (f(m)) return true;
  }
  if (!known) qCInfo(lcState, "record from unknown machine %s dropped", ip);
  // Also reached when the machine is listed but f never returned true, so callers that use the
  // result read false as "nothing stored".
  return false;
}

// Finds the board with the record's slot and index in the machine's board table and stores the
// record at that same position of the block. The result is true when this record completes the set
// for the block.
bool StoreOutput(CSystemContext& ctx, const OutputRecord& record, const char* ip, bool aux, int block) {
  // One counter for each block: main 0 and 1 use entries 0 and 1, aux 0 and 1 use entries 2 and 3.
  int32_t& counter = ctx.outputRecordCounts[(aux ? 2 : 0) + block];
  bool complete = false;
  ForEachMachine(ctx.machines, ip, [&](MachineRecord& m) {
    for (int i = 0; i < MachineState::kOutputPositions; ++i) {
      const BoardSlot& b = m.state.boards[i];
      // Slot 255 marks a place without a board, so a record that carries 255 itself must not match
      // it.
      if (b.OPBOARDSLOT == 255 || b.OPBOARDSLOT != record.OPBOARDSLOT || b.OPBOARDINDEX != record.OPBOARDINDEX) continue;
      DisplayBlock& d = aux ? m.state.auxBlocks[block] : m.state.mainBlocks[block];
      d.outputs[i] = record;
      // Counts stored records, not distinct positions. With outputBoardCount at 4, the fourth
      // stored record returns true and the count starts again at 0 for the next round.
      if (++counter == ctx.outputBoardCount) {
        counter = 0;
        complete = true;
      }
      return true;  // stored: the walk ends
    }
    return false;
  });
  return complete;
}

void StoreLayer(CSystemContext& ctx, const LayerRecord& record, const char* ip, int32_t layer, bool aux, int block) {
  if (layer < 0 || layer >= DisplayBlock::kLayers) return;
  ForEachMachine(ctx.machines, ip, [&](MachineRecord& m) {
    (aux ? m.state.auxBlocks : m.state.mainBlocks)[block].layers[layer] = record;
    // The walk goes on, so each listed machine with this IP text gets the layer.
    return false;
  });
}

// Bytes [from, to) of the record into both blocks of a pair.
void StoreBlendPart(CSystemContext& ctx, const BlendRecord& record, const char* ip, int32_t output, bool aux,
                    std::size_t from, std::size_t to) {
  if (output < 0 || output >= DisplayBlock::kOutputs) return;
  ForEachMachine(ctx.machines, ip, [&](MachineRecord& m) {
    for (DisplayBlock& d : aux ? m.state.auxBlocks : m.state.mainBlocks) {
      auto* dst = reinterpret_cast<uint8_t*>(&d.blends[output]);
      // Source and target use the same offset, so the part outside [from, to) keeps what an
      // earlier record stored. An edge record writes bytes 0 to 31 and leaves the curve alone; a
      // curve record writes 32 to 51.
      std::memcpy(dst + from, reinterpret_cast<const uint8_t*>(&record) + from, to - from);
    }
    return false;
  });
}

// Copies at most 15 characters, the length of the longest dotted IPv4 text, into a zeroed buffer,
// so the result is terminated even when src is longer. A null src gives an empty text.
void CopyIpText(char dst[16], const char* src) {
  std::memset(dst, 0, 16);
  if (src) std::strncpy(dst, src, 15);
}

}  // namespace

// ---------------------------------------------------------------------------
// Display blocks

bool CSystemContext::StoreMainOutput0(const OutputRecord& r, const char* ip) { return StoreOutput(*this, r, ip, false, 0); }
bool CSystemContext::StoreMainOutput1(const OutputRecord& r, const char* ip) { return StoreOutput(*this, r, ip, false, 1); }
bool CSystemContext::StoreAuxOutput0(const OutputRecord& r, const char* ip) { return StoreOutput(*this, r, ip, true, 0); }
bool CSystemContext::StoreAuxOutput1(const OutputRecord& r, const char* ip) { return StoreOutput(*this, r, ip, true, 1); }

void CSystemContext::StoreMainLayer0(const LayerRecord& r, const char* ip, int32_t n) { StoreLayer(*this, r, ip, n, false, 0); }
void CSystemContext::StoreMainLayer1(const LayerRecord& r, const char* ip, int32_t n) { StoreLayer(*this, r, ip, n, false, 1); }
void CSystemContext::StoreAuxLayer0(const LayerRecord& r, const char* ip, int32_t n) { StoreLayer(*this, r, ip, n, true, 0); }
void CSystemContext::StoreAuxLayer1(const LayerRecord& r, const char* ip, int32_t n) { StoreLayer(*this, r, ip, n, true, 1); }

// The last byte of the record is the layer number. The 15 bytes go over the middle of the stored
// layer and leave the rest of it as it was. True is returned only when layer 15 was stored.
bool CSystemContext::StoreLayerKey(const uint8_t record[15], int block, const char* ip) {
  const int n = record[14];
  if (n >= DisplayBlock::kLayers || block < 0 || block > 1) return false;
  return ForEachMachine(machines, ip, [&](MachineRecord& m) {
           auto* layer = reinterpret_cast<uint8_t*>(&m.state.mainBlocks[block].layers[n]);
           std::memcpy(layer + offsetof(LayerRecord, VSCOLORKEYONOFF), record, 15);
           return true;
         }) &&
         n == 15;
}
// StoreLayerKey copies raw bytes and relies on these places: the record's byte 0 lands at 35 and
// its byte 14, the layer number, at 35 + 14 = 49, which is keyLayerIndex.
static_assert(offsetof(LayerRecord, VSCOLORKEYONOFF) == 35 && offsetof(LayerRecord, keyLayerIndex) == 49);

// The edges come in one record, the curve (header and custom curve) in another.
constexpr std::size_t kCurve = offsetof(BlendRecord, curveHeader);
// The split the four blend functions below rely on: 32 bytes of edges, then 20 bytes of curve.
static_assert(kCurve == 32 && sizeof(BlendRecord) == 52);

void CSystemContext::StoreMainBlend(const BlendRecord& r, const char* ip, int32_t o) { StoreBlendPart(*this, r, ip, o, false, 0, kCurve); }
void CSystemContext::StoreMainBlendCurve(const BlendRecord& r, const char* ip, int32_t o) { StoreBlendPart(*this, r, ip, o, false, kCurve, sizeof(BlendRecord)); }
void CSystemContext::StoreAuxBlend(const BlendRecord& r, const char* ip, int32_t o) { StoreBlendPart(*this, r, ip, o, true, 0, kCurve); }
void CSystemContext::StoreAuxBlendCurve(const BlendRecord& r, const char* ip, int32_t o) { StoreBlendPart(*this, r, ip, o, true, kCurve, sizeof(BlendRecord)); }

// Unlike StoreOutput this counts nothing: the record's own number decides. With outputBoardCount
// at 4, storing effect 3 returns true, whether or not 0 to 2 came before it.
bool CSystemContext::StoreOutputEffect(const EffectRecord& record, const char* ip) {
  const int o = record.effectOutput;
  if (o >= MachineState::kOutputPositions) return false;
  return ForEachMachine(machines, ip, [&](MachineRecord& m) {
           m.state.effects[o] = record;
           return true;
         }) &&
         o == outputBoardCount - 1;
}

void CSystemContext::StoreAuxLoop(const uint8_t record[9], const char* ip) {
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    std::memcpy(&m.state.auxLoop, record, 9);
    return false;
  });
}

// ---------------------------------------------------------------------------
// Multiviewer

bool CSystemContext::StoreMvInputWindow(const MvInputWindow& record, const char* ip) {
  const int n = record.mvNumber;
  // Numbers 0 to 9 have a place; storing number 9 is what returns true.
  if (n > 9) return false;
  return ForEachMachine(machines, ip, [&](MachineRecord& m) {
           m.state.mvInputWindows[n] = record;
           return true;
         }) &&
         n == 9;
}

// Sets changed to 1 when the new rectangle differs from the second rectangle of the record stored
// before. It never sets it back to 0, so the caller must clear it first. Number 4 is stored as
// well, but number 3 is the one that returns true.
bool CSystemContext::StoreMvBusWindow(const MvBusWindow& record, const char* ip, uint8_t& changed) {
  const int n = record.mvNumber;
  if (n > 4) return false;
  return ForEachMachine(machines, ip, [&](MachineRecord& m) {
           MvBusWindow& stored = m.state.mvBusWindows[n];
           if (record.mvX != stored.mvSecondRect[0] || record.mvY != stored.mvSecondRect[1] ||
               record.mvWidth != stored.mvSecondRect[2] || record.mvHeight != stored.mvSecondRect[3])
             changed = 1;
           // Must follow the comparison, which needs the old record.
           stored = record;
           return true;
         }) &&
         n == 3;
}

bool CSystemContext::StoreOsdLabel(OsdLabelRecord record, const char* ip) {
  const int n = record.labelNumber;
  if (n >= MachineState::kLabels) return false;
  // The walk returns false to reach each machine with this address, so its own result cannot tell
  // whether the label was stored; this flag does. Label 39 is the one that returns true.
  bool stored = false;
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    m.state.osdLabels[n] = record;
    stored = true;
    return false;
  });
  return stored && n == 39;
}

// ---------------------------------------------------------------------------
// Inputs

void CSystemContext::StoreInput(const InputRecord& record, const char* ip) {
  const int p = record.IPBOARDID;
  if (p >= MachineState::kInputs) return;
  const bool current = IsCurrentMachine(ip);
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    m.state.inputs[p] = record;
    // Only the current machine's inputs with a slot count. A record sent twice is counted twice,
    // so the count has to be started afresh before the inputs are read again.
    if (current && m.current && record.IPBOARDSLOT != 255) ++inputCount;
    return false;
  });
}

// Merges the record with the stored input and writes the result to both: after the call the
// caller's record holds the kept parts too. When the machine is not listed or the number is out of
// range, the record stays as it came.
void CSystemContext::UpdateInput(InputRecord& record, const char* ip) {
  const int p = record.IPBOARDID;
  if (p >= MachineState::kInputs) return;
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    // The program keeps the input's identity (slot to number), its EDID
    // data and parts, and its VGA adjustment; the rest is the machine's.
    auto* in = reinterpret_cast<uint8_t*>(&record);
    const auto* kept = reinterpret_cast<const uint8_t*>(&m.state.inputs[p]);
    constexpr std::size_t kIdentity = offsetof(InputRecord, reserved5);
    constexpr std::size_t kEdid = offsetof(InputRecord, IPBOARDEDIDSLOT), kEdidEnd = offsetof(InputRecord, reserved134);
    constexpr std::size_t kVga = offsetof(InputRecord, vgaAdjust);
    static_assert(kIdentity == 5 && kEdid == 32 && kEdidEnd == 134 && kVga == 136);
    // Of the bytes before vgaAdjust, 0 to 4 and 32 to 133 come from the stored input, and 5 to 31,
    // 134 and 135 from the machine. The three copies must come before the store below, which
    // overwrites their source.
    std::memcpy(in, kept, kIdentity);
    std::memcpy(in + kEdid, kept + kEdid, kEdidEnd - kEdid);
    std::memcpy(in + kVga, kept + kVga, sizeof record.vgaAdjust);
    m.state.inputs[p] = record;
    return false;
  });
}

void CSystemContext::StoreInputTiming(const uint8_t record[34], const char* ip) {
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    for (InputRecord& in : m.state.inputs) {
      // Bytes 0 and 1 of the record name the input by slot and index; the first input that matches
      // takes the data and ends the walk.
      if (in.IPBOARDSLOT != record[0] || in.IPBOARDINDEX != record[1]) continue;
      constexpr std::size_t kEdid = offsetof(InputRecord, IPBOARDEDIDSLOT);
      // The copy starts at byte 32 and is 34 long, so it ends just before preCrop at 66. A longer
      // record would run into the crop windows that StoreInputParts fills.
      static_assert(offsetof(InputRecord, preCrop) - kEdid == 34);
      std::memcpy(reinterpret_cast<uint8_t*>(&in) + kEdid, record, 34);
      return true;
    }
    return false;
  });
}

// Stores the four parts of a 4K input, found by the slot in the first part. Returns that input's
// IPBOARDID, or 0 when none matched; an input whose IPBOARDID is 0 gives the same result.
int CSystemContext::StoreInputParts(PreCropWindow record[4], const char* ip) {
  int result = 0;
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    for (InputRecord& in : m.state.inputs) {
      if (in.IPBOARDSLOT != record[0].IPBOARD4KSLOT || in.IPBOARDTYPE != kInputType4K) continue;
      for (int j = 0; j < 4; ++j) {
        // The part numbers already stored are kept. They are written into the caller's array
        // first, so that array ends up equal to what is stored.
        record[j].partNumber = in.preCrop[j].partNumber;
        in.preCrop[j] = record[j];
      }
      result = in.IPBOARDID;
      return true;
    }
    return false;
  });
  return result;
}

void CSystemContext::StoreInputVga(const uint8_t record[20], const char* ip) {
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    // No stop at the first match: each input with this slot and index takes the 20 bytes.
    for (InputRecord& in : m.state.inputs)
      if (in.IPBOARDSLOT == record[0] && in.IPBOARDINDEX == record[1]) std::memcpy(in.vgaAdjust, record, 20);
    return false;
  });
}

// ---------------------------------------------------------------------------
// ETH map

namespace zeb {

// The program's own assignment of preview channels to the inputs with a
// signal, after the machine sent its whole map.
void ReassignEthMap(MachineState& st) {
  // Entries 8 and 17 never take an input: both passes and held() step over them.
  auto fixed = [](int j) { return j == 8 || j == 17; };
  for (const InputRecord& in : st.inputs) {
    for (int j = 0; j < MachineState::kEthEntries; ++j) {
      EthEntry& e = st.ethMap[j];
      if (fixed(j)) {
        e.ETHSLOT = 255, e.ETHINDEX = 255, e.ETHONOFF = 1;
        continue;
      }
      // First pass: an entry that already names an input with a signal stays with it and is
      // switched on. The break switches on one entry for each input, so a second entry with the
      // same slot and index stays off and is free for the next pass.
      if (e.ETHSLOT == in.IPBOARDSLOT && e.ETHINDEX == in.IPBOARDINDEX && in.HasSignal()) {
        e.ETHONOFF = 1;
        break;
      }
    }
  }
  // Looks at the map as it stands now, so an input placed a moment ago in the second pass counts
  // as held and does not get a second entry.
  auto held = [&](const InputRecord& in) {
    for (int j = 0; j < MachineState::kEthEntries; ++j)
      if (!fixed(j) && st.ethMap[j].ETHSLOT == in.IPBOARDSLOT && st.ethMap[j].ETHINDEX == in.IPBOARDINDEX) return true;
    return false;
  };
  // Second pass: entries still off go to inputs with a signal and no entry. If entry 0 names A
  // with a signal, entry 1 names B without one, and C has a signal but no entry, then entry 0
  // stays with A and entry 1 goes to C. When no such input is left, the entry stays off.
  for (int j = 0; j < MachineState::kEthEntries; ++j) {
    EthEntry& e = st.ethMap[j];
    if (fixed(j) || e.ETHONOFF != 0) continue;
    for (const InputRecord& in : st.inputs) {
      if (!in.HasSignal() || held(in)) continue;
      e.ETHSLOT = in.IPBOARDSLOT;
      e.ETHINDEX = in.IPBOARDINDEX;
      e.ETHONOFF = 1;
      break;
    }
  }
}

}  // namespace zeb

void CSystemContext::StoreEthEntry(const EthEntry& record, const char* ip) {
  const int n = record.ETHID;
  if (n >= MachineState::kEthEntries) return;
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    m.state.ethMap[n] = record;
    // Switched off on arrival, because ReassignEthMap takes an entry that is still 0 as free.
    m.state.ethMap[n].ETHONOFF = 0;
    // Entry 17 stands for the end of the map, so it has to arrive last: the channels are assigned
    // from what is stored at this moment, and then the map command is sent.
    if (n == 17) {
      zeb::ReassignEthMap(m.state);
      SendCommand(CMD_ETH_MAP, nullptr);
    }
    return false;
  });
}

// ---------------------------------------------------------------------------
// Machine-wide records

void CSystemContext::StoreBoardInfo(const BoardInfoRecord& record, const char* ip) {
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    switch (record.infoKind) {
      case 0: {
        m.state.controlBoardInfo = record;
        // The model is in the bits from 12 up: 0x8012 gives 8, so the machine with number 0 is
        // shown as K8-1 and 40 inputs are expected. A model other than 5, 6 or 8 leaves the
        // expected count as it was.
        const int model = record.infoVersionA >> 12;
        m.displayName = QStringLiteral("K%1-%2").arg(model).arg(m.number + 1);
        if (model == 5) expectedInputCount = 20;
        else if (model == 6) expectedInputCount = 28;
        else if (model == 8) expectedInputCount = 40;
        break;
      }
      case 1:
        // Kinds 1 and 2 fill their tables in order of arrival, since no place is taken from the
        // record. The counters belong to the context, not to the machine; once one reaches the
        // table's end (6 here, 10 for kind 2), further records are ignored.
        if (deviceInfoKind1Count >= 0 && deviceInfoKind1Count < 6) m.state.outputBoardInfo[deviceInfoKind1Count++] = record;
        break;
      case 2:
        if (deviceInfoKind2Count >= 0 && deviceInfoKind2Count < 10) m.state.inputBoardInfo[deviceInfoKind2Count++] = record;
        break;
      default:
        break;
    }
    return false;
  });
}

void CSystemContext::StoreBoardSlot(const BoardSlot& record, const char* ip) {
  const bool current = IsCurrentMachine(ip);
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    if (record.OPBOARDID >= MachineState::kBoards) return false;
    m.state.boards[record.OPBOARDID] = record;
    if (record.OPBOARDTYPE == 10) {
      // Returning true ends the walk here and skips the counting below; the record itself has been
      // stored already.
      if (record.OPBOARDSLOT == 0xFF || record.OPBOARDINDEX == 0xFF) return true;  // ends the whole operation
      if (current) {
        ethBoardSeen = 1;
        // While the preview is on, the map in use is left as it is.
        if (previewOn) return true;
        // The default map goes in first, then the saved file is read, and AutoMapEth runs last on
        // the outcome.
        std::memcpy(m.state.ethMap, defaultState.ethMap, sizeof m.state.ethMap);
        ReadEthMap(GetEthMapFilePath(GetCurrentMacText()), GetCurrentState());
        AutoMapEth();
      }
    }
    // StoreOutput and StoreOutputEffect measure a complete set against this count, so the board
    // records must be in before the output records come. Only acknowledged boards of type 0 to 7
    // on the current machine count.
    if (current && m.current && record.OPBOARDACKED != 0 && record.OPBOARDTYPE <= 7) ++outputBoardCount;
    return false;
  });
}

void CSystemContext::StoreBoardVersions(const uint8_t record[20], const char* ip) {
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    // Two bytes for each of the ten boards, high byte first: 1 and 2 give 1 * 256 + 2 = 258.
    for (int i = 0; i < 10; ++i) m.state.boards[i].boardVersion = static_cast<uint16_t>(record[2 * i] * 256 + record[2 * i + 1]);
    return false;
  });
}

void CSystemContext::StoreBoardStatus(const BoardStatus& record, const char* ip) {
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    m.state.boardStatus = record;
    return false;
  });
}

void CSystemContext::StoreStatus(const uint8_t record[32], const char* ip) {
  const bool current = IsCurrentMachine(ip);
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    using namespace zeb::status;
    // The two panel toggles are held once for the whole program, so only the current machine may
    // set them; the rest goes into each machine's own state.
    if (current) {
      SetPanelToggleA(record[kToggleA] != 0);
      SetPanelToggleB(record[kToggleB] != 0);
    }
    m.state.mainProgramBlock = record[kMainProgramBlock];
    m.state.auxProgramBlock = record[kAuxProgramBlock];
    m.state.statusByte28 = record[kPosted];
    std::memcpy(m.state.effectStatus, record + kEffects, kEffectsSize);
    return false;
  });
}

void CSystemContext::StoreBkgSlotMasks(const uint8_t record[8], const char* ip) {
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    std::memcpy(m.state.bkgSlotMasks, record, 8);
    return false;
  });
}

void CSystemContext::StoreLinkTable(const uint8_t record[20], const char* ip) {
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    LinkTable& t = m.linkTable;
    for (int i = 0; i < 4; ++i) {
      t.linkOn[i] = record[i];
      // After the four on/off bytes come four bytes for each link: link 2 reads bytes 12 to 15.
      t.linkSourceSlot[i] = record[4 * i + 4];
      t.linkSourceIndex[i] = record[4 * i + 5];
      t.linkMachineOctet[i] = record[4 * i + 6];
      t.linkPart[i] = record[4 * i + 7];
    }
    return false;
  });
}

void CSystemContext::StoreLinkStatus(const uint8_t record[9], const char*) {
  // The sender's address is not used: the status goes to the current machine's table.
  LinkTable* t = GetCurrentLinkTable();
  if (!t) return;
  for (int i = 0; i < 4; ++i) {
    // Byte 3 is the link's number, and the source slot, index, part and machine octet must all
    // equal the stored ones. A status for a link that has been set differently since is dropped,
    // as is a number above 3.
    if (i == record[3] && t->linkSourceSlot[i] == record[0] && t->linkSourceIndex[i] == record[1] &&
        t->linkPart[i] == record[2] && t->linkMachineOctet[i] == record[8]) {
      t->linkStatus[i] = record[4];
      return;
    }
  }
}

void CSystemContext::StoreVideoBoardIp(const uint8_t record[6], const char* ip) {
  ForEachMachine(machines, ip, [&](MachineRecord& m) {
    // Set inside the walk, so a record from an unlisted machine leaves the address alone. Bytes 2
    // to 5 holding 192, 168, 1, 20 give 192.168.1.20.
    videoBoardIp = QStringLiteral("%1.%2.%3.%4").arg(record[2]).arg(record[3]).arg(record[4]).arg(record[5]);
    CopyIpText(m.videoBoardIpText, videoBoardIp.toUtf8().constData());
    return false;
  });
}

void CSystemContext::StoreMainPageBytes(const uint8_t record[3], const char*) {
  mainPageByteA = record[0];
  mainPageByteB = record[2];
}

bool CSystemContext::StoreFirmwareVersion(const uint8_t record[5]) {
  const int device = record[0];
  // Low byte first here, unlike StoreBoardVersions: 0x34 then 0x12 gives 0x1234. A device number
  // above 2 has no place and is not stored.
  if (device <= 2) firmwareVersions[device] = static_cast<uint16_t>(record[3] | (record[4] << 8));
  // Outside update mode, a zero in byte 2 makes the program send that device its mode command with
  // 1 as the first byte, and the result is false. Otherwise nothing is sent and the result is
  // true.
  if (updateMode || record[2] != 0) return true;
  static constexpr uint16_t kRunCodes[3] = {CMD_OLED1_MODE, CMD_OLED2_MODE, CMD_KEYBOARD_MODE};
  if (device <= 2) {
    uint8_t d[32] = {1};
    SendCommand(kRunCodes[device], d);
  }
  return false;
}

// ---------------------------------------------------------------------------
// Discovery

namespace {

// Takes in an answer from a machine, known by its MAC since its address may change. An empty list
// makes it the first and current machine, a listed MAC is refreshed, and a new MAC is inserted
// while there is room. True means the answer came from the current machine.
bool Discover(CSystemContext& ctx, const char* ip, const uint8_t mac[6], const char* videoIp) {
  AssertUiThread();
  if (!ip || !mac) return false;
  MachineRecord record;
  record.watchdogMisses = 0;
  auto fill = [&](int32_t number) {
    record.state = ctx.defaultState;
    CopyIpText(record.ipText, ip);
    std::memcpy(record.mac, mac, 6);
    record.number = number;
    record.current = 0;
    record.queried = 0;
    if (videoIp) CopyIpText(record.videoBoardIpText, videoIp);
    // Each number has its own timer id: machine 2 gets 3007.
    record.watchdogTimerId = 3005u + static_cast<uint32_t>(number);
    record.online = 1;
    record.previousOnline = 1;
  };
  auto macText = [&] {
    return QString::asprintf("%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
  };

  if (ctx.machines.empty()) {
    // Must run before fill, which copies defaultState into the new record.
    ctx.InitDefaultState();
    fill(0);
    ctx.machines.push_back(record);
    MachineRecord& added = ctx.machines.back();
    for (auto& s : added.presetSnapshots) s.reset();
    ctx.LoadMachineGroups(macText(), QString::fromLatin1(added.ipText));
    ctx.LoadMachinePresets(mac);
    MachineRecord& first = ctx.machines.front();
    first.current = 1;
    first.online = 1;
    first.previousOnline = 1;
    return true;
  }

  for (MachineRecord& m : ctx.machines) {
    if (std::memcmp(m.mac, mac, 6) != 0) continue;
    m.online = 1;
    if (!zeb::SameIpText(m.ipText, ip)) {
      CopyIpText(m.ipText, ip);
      // With a new address the place in IP text order may no longer be right, hence the mark. The
      // cleared flag lasts only for a machine that is not current; the current one has it set
      // again below.
      m.queried = 0;
      ctx.machines.MarkUnsorted();
    }
    // A search answer and a query answer alike clear `queried` only with a
    // new address. (Clearing it on every query answer made the answer to a
    // machine's own query start the next query of that machine, without end.)
    if (m.current) {
      m.queried = 1;
      return true;
    }
    return false;
  }

  // Tested after the MAC search, so a full list still refreshes the machines it holds.
  if (ctx.machines.size() >= MachineList::kMaxMachines) {
    qCInfo(lcState, "answer from %s dropped: the machine list holds %zu machines already", ip,
           ctx.machines.size());
    return false;
  }
  // The number follows the order of discovery, not the place in the list: with two machines listed
  // the new one gets 2, wherever its address puts it.
  fill(static_cast<int32_t>(ctx.machines.size()));
  // Its place in IP text order; the records already listed stay where they are.
  MachineRecord& added = ctx.machines.Insert(std::move(record));
  for (auto& s : added.presetSnapshots) s.reset();
  const QString ipText = QString::fromLatin1(added.ipText);
  ctx.LoadMachineGroups(macText(), ipText);
  ctx.LoadMachinePresets(mac);
  return false;
}

}  // namespace

bool CSystemContext::OnMachineFound(const char* ip, const uint8_t mac[6], const char* videoIp) {
  return Discover(*this, ip, mac, videoIp);
}

bool CSystemContext::OnMachineAnnounced(const char* ip, const uint8_t mac[6], const char* videoIp) {
  return Discover(*this, ip, mac, videoIp);
}

// Finds the machine by address and gives its index in the list, which holds only until the list is
// reordered or a machine is inserted. When false is returned, position is not written.
bool CSystemContext::MarkMachineOnline(const char* ip, int& position) {
  AssertUiThread();
  if (!ip) return false;
  for (std::size_t i = 0; i < machines.size(); ++i) {
    MachineRecord& m = machines[i];
    if (!zeb::SameIpText(m.ipText, ip)) continue;
    if (m.online != 1) {
      // The old value is saved before it is overwritten. A machine already online keeps its
      // previousOnline.
      m.previousOnline = m.online;
      m.online = 1;
    }
    position = static_cast<int>(i);
    return true;
  }
  return false;
}
