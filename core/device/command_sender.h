#pragma once
// The command table: how the 32-byte payload of each machine command is built
// from the caller's data bytes and the machine's state.
//
// The builder works on the raw bytes of a MachineState (the wire layout shared
// with the link), so it can be checked on a plain byte fixture.
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/device/command_codes.h"

namespace zeb {

using Payload = std::array<std::uint8_t, 32>;
constexpr std::uint8_t kFiller = 0x55;

// Offsets inside the MachineState wire layout.
namespace wire {
constexpr std::size_t kStateSize = 15704;
constexpr std::size_t kMainProgramBlock = 0;
constexpr std::size_t kMainBlocks = 4;
constexpr std::size_t kBoards = 3516;
constexpr std::size_t kInputs = 3636;
constexpr std::size_t kEthMap = 9876;
constexpr std::size_t kAuxProgramBlock = 10128;
constexpr std::size_t kAuxBlocks = 10132;
constexpr std::size_t kAuxLoop = 13524;
constexpr std::size_t kMvBusWindows = 13536;
constexpr std::size_t kMvInputWindows = 13716;
constexpr std::size_t kOsdLabels = 13840;
constexpr std::size_t kBlockSize = 1608;
constexpr std::size_t kBlockOutputs = 8;
constexpr std::size_t kBlockLayers = 360;
constexpr std::size_t kBlockBlends = 1192;
constexpr std::size_t kOutputSize = 44;
constexpr std::size_t kLayerSize = 52;
constexpr std::size_t kBlendSize = 52;
constexpr std::size_t kBoardSize = 10;
constexpr std::size_t kInputSize = 156;
constexpr std::size_t kEthSize = 14;
constexpr std::size_t kMvInputSize = 12;
constexpr std::size_t kLabelSize = 40;
constexpr std::size_t kPreCropOffset = 66;
constexpr std::size_t kPreCropSize = 14;
// LinkTable: six arrays of four bytes.
constexpr std::size_t kLinkOn = 0, kLinkStatus = 4, kLinkSourceSlot = 8, kLinkSourceIndex = 12,
                      kLinkPart = 16, kLinkMachineOctet = 20;
}  // namespace wire

// What a command's layout may read besides the caller's bytes.
struct CommandSources {
  const std::uint8_t* currentState = nullptr;  // the current machine's MachineState, null: none
  const std::uint8_t* targetState = nullptr;   // CMD_OUTPUT_BACKGROUNDS: the state named by the target
  bool hasTarget = false;                      // the caller gave a target
  const std::uint8_t* linkTable = nullptr;     // the current machine's LinkTable (24 bytes)
  std::function<QString(int label)> labelText; // text of a label of the current machine
  int tbarPosition = 0;
  const std::uint8_t* groupMembers = nullptr;  // 16 octets when the current group is active, else null
  const char* currentIp = nullptr;             // the current machine's IP text, null: none
};

// Why a payload could not be built.
enum class PayloadResult : std::uint8_t {
  Built,
  NoMachine,  // the layout reads a state (or link table) and there is none
  BadIndex,   // an index in the caller's bytes is out of range, or no edited block
};

// Fills out for code from d and src by the layout of the code's table row.
PayloadResult BuildPayload(std::uint16_t code, const std::uint8_t d[32], const CommandSources& src, Payload& out);

// The same, true when built: false when the command must be dropped.
bool BuildCommandPayload(std::uint16_t code, const std::uint8_t d[32], const CommandSources& src, Payload& out);

// True for the codes that leave while no machine is connected.
bool PassesLinkRule(std::uint16_t code);

// The codes a keyboard takes without a machine (50 to 62).
inline bool IsKeyboardCode(std::uint16_t code) { return code >= 50 && code <= 62; }

// Index of the edited block of a pair from its program block value; -1: none.
inline int EditedBlock(std::int32_t programBlock) { return programBlock == 0 ? 1 : programBlock == 1 ? 0 : -1; }

}  // namespace zeb
