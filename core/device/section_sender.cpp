// The senders of the system context: machine commands, state sections,
// keyboard lamp masks, preset pictures, firmware blocks, the video-board
// stream, and the inquiries that open the conversation with machines.
#include "core/device/section_sender.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>
#include <cstring>
#include <deque>
#include <string>
#include <strings.h>

#include "core/device/command_sender.h"
#include "core/device/link_port.h"
#include "core/log.h"
#include "core/panel/panel_keys.h"
#include "core/system_context.h"
// The state travels as raw bytes read at the zeb::wire offsets, so a member that is moved, resized
// or inserted must stop the build here instead of shifting what a machine receives.
static_assert(offsetof(MachineState, mainProgramBlock) == zeb::wire::kMainProgramBlock);
static_assert(offsetof(MachineState, mainBlocks) == zeb::wire::kMainBlocks);
static_assert(offsetof(MachineState, boards) == zeb::wire::kBoards);
static_assert(offsetof(MachineState, inputs) == zeb::wire::kInputs);
static_assert(offsetof(MachineState, ethMap) == zeb::wire::kEthMap);
static_assert(offsetof(MachineState, auxProgramBlock) == zeb::wire::kAuxProgramBlock);
static_assert(offsetof(MachineState, auxBlocks) == zeb::wire::kAuxBlocks);
static_assert(offsetof(MachineState, auxLoop) == zeb::wire::kAuxLoop);
static_assert(offsetof(MachineState, mvBusWindows) == zeb::wire::kMvBusWindows);
static_assert(offsetof(MachineState, mvInputWindows) == zeb::wire::kMvInputWindows);
static_assert(offsetof(MachineState, osdLabels) == zeb::wire::kOsdLabels);
static_assert(sizeof(MachineState) == zeb::wire::kStateSize);
static_assert(sizeof(DisplayBlock) == zeb::wire::kBlockSize);
static_assert(offsetof(DisplayBlock, outputs) == zeb::wire::kBlockOutputs);
static_assert(offsetof(DisplayBlock, layers) == zeb::wire::kBlockLayers);
static_assert(offsetof(DisplayBlock, blends) == zeb::wire::kBlockBlends);
static_assert(offsetof(InputRecord, preCrop) == zeb::wire::kPreCropOffset);
static_assert(offsetof(LinkTable, linkSourceSlot) == zeb::wire::kLinkSourceSlot);
static_assert(offsetof(LinkTable, linkSourceIndex) == zeb::wire::kLinkSourceIndex);
static_assert(offsetof(LinkTable, linkPart) == zeb::wire::kLinkPart);
static_assert(offsetof(LinkTable, linkMachineOctet) == zeb::wire::kLinkMachineOctet);

namespace {
const std::uint8_t* Bytes(const void* p) { return static_cast<const std::uint8_t*>(p); }

// One line per refused command or section, naming the reason.
SendResult Refused(const char* what, unsigned code, SendResult result) {
  qCInfo(lcDevice, "%s %u not sent: %s", what, code, SendResultText(result));
  return result;
}

// The link answers 0 for success; any other number becomes LinkFailure and leaves one log line
// with the code.
SendResult FromLink(const char* what, unsigned code, int linkResult) {
  return linkResult == 0 ? SendResult::Sent : Refused(what, code, SendResult::LinkFailure);
}
}  // namespace

const char* SendResultText(SendResult result) {
  switch (result) {
    case SendResult::Sent: return "sent";
    case SendResult::NotConnected: return "not connected";
    case SendResult::NoMachine: return "no machine";
    case SendResult::BadIndex: return "bad index";
    case SendResult::LinkFailure: return "link failure";
  }
  return "?";
}

// Checks the link rule, gathers what the payload may draw on, builds the payload, then settles the
// address. data is either null, which stands for 32 zero bytes, or points to at least 32 readable
// bytes. A null target means the current machine.
SendResult CSystemContext::SendCommand(uint16_t code, const uint8_t* data, const char* target) {
  AssertUiThread();
  // Tested before anything is touched, so a command refused here leaves the counters below as they
  // were.
  if (connected == 0 && !zeb::PassesLinkRule(code)) return Refused("command", code, SendResult::NotConnected);
  std::uint8_t d[32] = {};
  if (data) std::memcpy(d, data, 32);
  // Cleared before the payload is built, so both counts stay 0 even if the command is refused
  // further down.
  if (code == CMD_RESERVED_81) deviceInfoKind1Count = deviceInfoKind2Count = 0;

  MachineRecord* current = GetCurrentRecord();
  // The sources point into the current record instead of copying it, so they hold only while that
  // record stays in place during this call. Without a current machine they keep their defaults.
  zeb::CommandSources src;
  if (current) {
    src.currentState = Bytes(&current->state);
    src.linkTable = Bytes(&current->linkTable);
    src.currentIp = current->ipText;
    // osdLabels is indexed directly with label, so the index has to be in range before this is
    // called.
    src.labelText = [current](int label) {
      const auto view = current->state.osdLabels[label].labelText.View();
      return QString::fromUtf16(view.data(), static_cast<qsizetype>(view.size()));
    };
  }
  src.hasTarget = target != nullptr;
  // This code alone looks up the state of the addressed machine; an address that matches no record
  // leaves targetState null.
  if (code == CMD_OUTPUT_BACKGROUNDS && target) {
    const MachineState* st = GetStateByIpExact(target);
    src.targetState = st ? Bytes(st) : nullptr;
  }
  src.tbarPosition = tbarPosition;
  // The range test must stay ahead of GroupHasMembers and the array access, which both use
  // currentGroup as an index.
  if (groupMode == 1 && currentGroup >= 0 && currentGroup < kGroups && GroupHasMembers(currentGroup))
    src.groupMembers = groupMembers[currentGroup];

  zeb::Payload payload;
  switch (zeb::BuildPayload(code, d, src, payload)) {
    case zeb::PayloadResult::Built: break;
    case zeb::PayloadResult::NoMachine: return Refused("command", code, SendResult::NoMachine);
    case zeb::PayloadResult::BadIndex: return Refused("command", code, SendResult::BadIndex);
  }

  const char* to = target;
  // A search keeps whatever target it was given, null included. Other codes fall back to the
  // current machine's address; with no current machine a keyboard code still leaves with a null
  // address, and the rest are refused.
  if (code != CMD_SEARCH && !to) {
    if (current)
      to = current->ipText;
    else if (!zeb::IsKeyboardCode(code))
      return Refused("command", code, SendResult::NoMachine);
  }
  // Commands leave from the UI thread only (asserted above), so the buffer
  // is never shared between two senders.
  std::memcpy(commandPayload, payload.data(), sizeof commandPayload);
  return FromLink("command", code, zeb::ActiveLinkPort().sendCommand(code, commandPayload, to));
}

// ---------------------------------------------------------------------------
// Sections, keyboards, pictures, firmware

SendResult CSystemContext::SendStateSection(uint8_t section) {
  AssertUiThread();
  // The connection is judged before the machine, so with neither present the caller gets
  // NotConnected.
  if (connected == 0) return Refused("section", section, SendResult::NotConnected);
  MachineRecord* current = GetCurrentRecord();
  if (!current) return Refused("section", section, SendResult::NoMachine);
  // The link receives the whole state together with the section number, not a piece cut out here.
  return FromLink("section", section, zeb::ActiveLinkPort().sendSection(section, &current->state, current->ipText));
}

// Sends a section of a state the caller supplies, which need not belong to a listed machine. The
// current record is needed only when target is null, to provide the address.
SendResult CSystemContext::SendSection(uint8_t section, const MachineState& state, const char* target) {
  AssertUiThread();
  if (connected == 0) return Refused("section", section, SendResult::NotConnected);
  if (!target) {
    MachineRecord* current = GetCurrentRecord();
    if (!current) return Refused("section", section, SendResult::NoMachine);
    target = current->ipText;
  }
  return FromLink("section", section, zeb::ActiveLinkPort().sendSection(section, &state, target));
}

// Keyboard commands depend on neither connected nor a current machine, so only the link can turn
// them down. length must not exceed the bytes behind data.
SendResult CSystemContext::SendPanelCommand(uint16_t code, const uint8_t* data, uint8_t length) {
  return FromLink("keyboard command", code, zeb::ActiveLinkPort().sendPanelCommand(code, data, length));
}

SendResult CSystemContext::SendUsbKeyboardCommand(uint16_t code, const uint8_t* data, uint8_t length) {
  return FromLink("USB keyboard command", code, zeb::ActiveLinkPort().sendUsbKeyboardCommand(code, data, length));
}

SendResult CSystemContext::SendPresetIcon(uint8_t key, const uint8_t picture[384], uint8_t bank) {
  return FromLink("preset picture", key, zeb::ActiveLinkPort().sendPresetIcon(key, picture, bank));
}

// The array bound in the parameter is not enforced by the language, so the caller must make sure
// that 1024 bytes are readable. The file number serves as the code in the log line of a failure.
SendResult CSystemContext::SendFirmwareChunk(const uint8_t block[1024], uint8_t file) {
  return FromLink("firmware block of file", file, zeb::ActiveLinkPort().sendFirmwareChunk(block, file));
}

namespace {
using Mask = std::uint8_t[32];

// One bit per key, lowest bit first: key 10 sets bit 2 of byte 1, which is 0x04. The mask has room
// for keys 0 to 255.
void SetKeyBit(Mask& m, int key) { m[key / 8] |= static_cast<std::uint8_t>(1u << (key % 8)); }
}  // namespace

// Brings the control keyboard to its starting lamp picture with nine full masks. Each OFF mask
// with all bits set goes out before its ON mask, so that the two take keys in lampBOn have the
// last word; the other order would cover them again.
void CSystemContext::SendPanelLedMasks() {
  // 1 for main and 2 for aux are the values that PublishValueAnswers reports as set.
  mainTakeFlag = 1;
  auxTakeFlag = 2;
  Mask all, none = {}, lampBOn = {}, mode4 = {};
  std::memset(all, 0xFF, sizeof all);
  SetKeyBit(lampBOn, zeb::kKeyTakeMain);
  SetKeyBit(lampBOn, zeb::kKeyTakeAux);
  // In any other preset key mode the mask goes out empty rather than being skipped.
  if (presetKeyMode == 2) SetKeyBit(mode4, zeb::kKeyPresetMode);
  SendPanelCommand(CMD_KB_LAMP_A_OFF, all, 32);
  SendPanelCommand(CMD_KB_LAMP_A_ON, none, 32);
  SendPanelCommand(CMD_KB_LAMP_B_OFF, all, 32);
  SendPanelCommand(CMD_KB_LAMP_B_ON, lampBOn, 32);
  SendPanelCommand(CMD_KB_LAMP_A_STATE2, none, 32);
  SendPanelCommand(CMD_KB_LAMP_B_STATE2, none, 32);
  SendPanelCommand(CMD_KB_MODE3, none, 32);
  SendPanelCommand(CMD_KB_MODE4, mode4, 32);
  SendPanelCommand(CMD_KB_MODE5, none, 32);
}

// The USB counterpart has its own key numbers for the two takes and sends its mode 4 mask empty
// whatever presetKeyMode says. As on the panel, each OFF mask precedes its ON mask.
void CSystemContext::SendUsbKeyboardLedMasks() {
  mainTakeFlag = 1;
  auxTakeFlag = 2;
  Mask all, none = {}, lampBOn = {};
  std::memset(all, 0xFF, sizeof all);
  SetKeyBit(lampBOn, zeb::kUsbKeyTakeAux);
  SetKeyBit(lampBOn, zeb::kUsbKeyTakeMain);
  SendUsbKeyboardCommand(CMD_KB_MODE4, none, 32);
  SendUsbKeyboardCommand(CMD_KB_MODE5, none, 32);
  SendUsbKeyboardCommand(CMD_KB_LAMP_A_OFF, all, 32);
  SendUsbKeyboardCommand(CMD_KB_LAMP_A_ON, none, 32);
  SendUsbKeyboardCommand(CMD_KB_LAMP_B_OFF, all, 32);
  SendUsbKeyboardCommand(CMD_KB_LAMP_B_ON, lampBOn, 32);
  SendUsbKeyboardCommand(CMD_KB_LAMP_A_STATE2, none, 32);
  SendUsbKeyboardCommand(CMD_KB_LAMP_B_STATE2, none, 32);
  SendUsbKeyboardCommand(CMD_KB_MODE3, none, 32);
}

// Does nothing without a current machine, and then videoLinkRequested keeps its value.
void CSystemContext::ConnectVideoBoard(const QString& localIp) {
  AssertUiThread();
  MachineRecord* current = GetCurrentRecord();
  if (!current) return;
  char local[16] = {};
  const QByteArray utf8 = localIp.toUtf8().left(15);
  std::memcpy(local, utf8.constData(), static_cast<std::size_t>(utf8.size()));
  char video[16] = {};
  std::memcpy(video, current->videoBoardIpText, 15);
  zeb::ActiveLinkPort().connectVideoBoard(local, video);
  // Records that the link was asked for, not that it came up: the outcome of the call is not
  // looked at.
  videoLinkRequested = 1;
}

bool CSystemContext::IsCurrentMachine(const char* ip) {
  if (!ip) return false;
  for (const MachineRecord& m : machines)
    if (m.current && zeb::SameIpText(m.ipText, ip)) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Inquiries

namespace zeb {

// Null matches nothing, not even another null. The comparison ends at a terminator or after 16
// characters, so a full 16-byte field without a terminator is not overrun.
bool SameIpText(const char* a, const char* b) { return a && b && strncasecmp(a, b, 16) == 0; }

bool ParseIpv4Octets(const QString& text, std::uint8_t octets[4]) {
  const QStringList parts = text.split(QLatin1Char('.'));
  if (parts.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    const QString& part = parts[i];
    // Earlier parts may already be stored when a later one fails: 10.0..5 writes two octets and
    // returns false. Use octets only after true.
    if (part.isEmpty() || part.size() > 3) return false;
    unsigned value = 0;
    for (QChar c : part) {
      // Reading stops at the first character that is not a digit, so 1a2 counts as 1 and a part
      // without leading digits as 0.
      if (!c.isDigit()) break;
      value = value * 10 + static_cast<unsigned>(c.digitValue());
    }
    octets[i] = static_cast<std::uint8_t>(value);
  }
  return true;
}

namespace {

// Sends the queued CMD_QUERY_STATE 200 ms apart, from the UI thread's event
// loop, so no caller's thread sleeps. Used on the UI thread only.
class QueryPacer {
 public:
  static QueryPacer& Instance() {
    static QueryPacer pacer;
    return pacer;
  }

  // Takes its own copy of the address, so the query does not depend on the machine record still
  // existing when its turn comes. While a chain of queries is running, a new address only joins
  // the queue; a second chain would break the spacing.
  void Enqueue(std::string ip) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {  // no event loop at all: send at once
      GetSystemContext().otherInputsNumbered = 0;
      SendQuery(ip.c_str());
      return;
    }
    queue_.push_back(std::move(ip));
    if (running_) return;
    running_ = true;
    // Even the first query waits for the event loop, so the caller finishes its own work before
    // anything is sent.
    QMetaObject::invokeMethod(app, [this] { Next(); }, Qt::QueuedConnection);
  }

 private:
  static void SendQuery(const char* ip) {
    std::uint8_t d[32];
    std::memset(d, 0x55, sizeof d);
    GetSystemContext().SendCommand(CMD_QUERY_STATE, d, ip);
  }

  // Sends one query and books the next call. Three queued addresses leave at about 0, 200 and 400
  // ms, and the call at 600 ms finds the queue empty and clears running_. An address added in that
  // last gap therefore still keeps its distance.
  void Next() {
    if (queue_.empty()) {
      running_ = false;
      return;
    }
    std::string ip = std::move(queue_.front());
    queue_.pop_front();
    // The answers of this machine number its inputs afresh.
    GetSystemContext().otherInputsNumbered = 0;
    SendQuery(ip.c_str());
    QTimer::singleShot(200, QCoreApplication::instance(), [this] { Next(); });
  }

  std::deque<std::string> queue_;
  bool running_ = false;
};

}  // namespace
}  // namespace zeb

// Starts the conversation with the current machine afresh: defaults replace its state, the
// counters return to 0, and the inquiry goes out last so that its answers meet cleared values.
void CSystemContext::ConnectCurrentMachine() {
  if (machines.empty()) return;
  InitDefaultState();
  outputBoardCount = 0;
  inputCount = 0;
  deviceInfoKind2Count = 0;
  deviceInfoKind1Count = 0;
  if (MachineRecord* current = GetCurrentRecord()) current->state = defaultState;
  std::uint8_t octets[4];
  // Without a usable adapter address CMD_CONNECT is left out and the rest still runs. It is sent
  // while connected still has its earlier value.
  if (!hostAdapterIp.isEmpty() && zeb::ParseIpv4Octets(hostAdapterIp, octets)) {
    // The address fills the first four bytes; the remaining 28 are 0.
    std::uint8_t d[32] = {octets[0], octets[1], octets[2], octets[3]};
    SendCommand(CMD_CONNECT, d);
  }
  ethBoardSeen = 0;
  currentInputsNumbered = 0;
  inquiryRunning = 1;
  selectionChanged = 1;
  // From here on SendCommand lets through only codes that PassesLinkRule accepts, and that
  // includes the two commands below.
  connected = 0;
  SetPanelLocked(true);
  SetPanelReady(false);
  SendCommand(CMD_SELECTION_CHANGED, nullptr);
  SendCommand(CMD_QUERY_STATE, nullptr);
}

bool CSystemContext::QueryOtherMachines() {
  AssertUiThread();
  for (MachineRecord& m : machines) {
    if (m.current || m.queried) continue;
    // Marked when queued, not when sent, so a repeated call cannot queue the same record twice.
    m.queried = 1;
    // strnlen keeps the copy inside ipText even if the field has no terminator.
    zeb::QueryPacer::Instance().Enqueue(std::string(m.ipText, strnlen(m.ipText, sizeof m.ipText)));
  }
  // Tells whether the list holds more than one machine, not whether this call queued anything.
  return machines.size() > 1;
}
