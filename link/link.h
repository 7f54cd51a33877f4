// The device link: all traffic between the program and the machines, the
// control keyboard (with its two OLED displays), the 79-key USB keyboard, the
// IP video board and external devices.
//
// No Qt here: the interface carries bytes, lengths, codes and narrow IPv4
// texts. Records handed to callbacks have the wire layouts of the machine
// state records (see core/); their sizes are checked against the table in
// link/link_frame.h before any callback runs.
//
// Threads: a receive thread reads and parses the datagrams of the link's main
// socket (nearly all events); an I/O thread serves the broadcast and video
// board sockets and the external devices; a poll thread asks the value-request
// ids every 600 ms. Callbacks are never run on
// those threads directly: they go through the dispatcher installed with
// LinkInstallDispatcher (the program posts them to its UI thread; tests may
// install a direct one). Two exceptions: EVT_PREVIEW_STREAM is called on the
// I/O thread (the preview channel buffers packets under its own lock), and
// the value requests (39, 40, 41, 56, 59, 60, 61) are called on the poll
// thread, so their callbacks must be safe there (the program's read atomics).
// Without a dispatcher, callbacks run directly on the calling thread.
//
// The frame format on the wire is described in docs/link-protocol.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// ---------------------------------------------------------------------------
// Event ids (registration id of LinkRegisterCallback, wParam of
// UM_DEVICE_EVENT).
enum : uint16_t {
  EVT_SEARCH_ANSWER = 0,
  EVT_QUERY_ANSWER = 1,
  EVT_PREVIEW_STREAM = 2,
  EVT_PREVIEW_STATE = 3,
  EVT_VIDEO_LINK_RESULT = 4,
  EVT_USB_KEYS = 5,
  EVT_PANEL_KEYS = 6,
  EVT_TBAR = 7,
  EVT_BOARD_SLOT = 8,
  EVT_INPUT = 9,
  EVT_INPUT_CHANGED = 10,
  EVT_ETH_ENTRY = 11,
  EVT_MAIN_PAGE_BYTES = 12,
  EVT_MAIN_OUTPUT_0 = 13,
  EVT_MAIN_OUTPUT_1 = 14,
  EVT_MAIN_LAYER_0 = 15,
  EVT_MAIN_LAYER_1 = 16,
  EVT_AUX_OUTPUT_0 = 17,
  EVT_AUX_OUTPUT_1 = 18,
  EVT_AUX_LAYER_0 = 19,
  EVT_AUX_LAYER_1 = 20,
  EVT_AUX_LOOP = 21,
  EVT_STATUS = 22,
  EVT_INPUT_TIMING = 23,
  EVT_DEVICE_INFO = 24,
  EVT_BOARD_STATUS = 25,
  EVT_INPUT_PARTS = 26,
  EVT_BKG_CAPTURE = 27,
  EVT_OUTPUT_EFFECT = 28,
  EVT_EFFECT_CAPTURE = 29,
  EVT_MAIN_LAYER_KEY_0 = 30,
  EVT_MAIN_LAYER_KEY_1 = 31,
  EVT_MV_INPUT_WINDOW = 32,
  EVT_MV_BUS_WINDOW = 33,
  EVT_MAIN_BLEND = 34,
  EVT_MAIN_BLEND_CURVE = 35,
  EVT_AUX_BLEND = 36,
  EVT_AUX_BLEND_CURVE = 37,
  EVT_INPUT_VGA = 38,
  EVT_GET_PANEL_LOCK = 39,
  EVT_GET_GROUP_ONLINE = 40,
  EVT_GET_TAKE_FLAGS = 41,
  EVT_HEARTBEAT = 42,
  EVT_BKG_SLOTS = 43,
  EVT_PANEL_PORT = 44,
  EVT_LOCK_STATE = 45,
  EVT_BOARD_VERSIONS = 46,
  EVT_LINK_STATUS = 47,
  EVT_LINK_TABLE = 48,
  EVT_VIDEO_BOARD_IP = 49,
  EVT_FW_ERASE_RESULT = 50,
  EVT_USB_FW_ERASE_RESULT = 51,
  EVT_FW_BLOCK_ACK = 52,
  EVT_USB_FW_BLOCK_ACK = 53,
  EVT_FW_VERSION = 54,
  EVT_USB_FW_VERSION = 55,
  EVT_GET_UPDATE_MODE = 56,
  EVT_DETECT_DONE = 57,
  EVT_DETECT_ERROR = 58,
  EVT_GET_SELECTION_FLAG = 59,
  EVT_GET_GROUP_MODE = 60,
  EVT_GET_PANEL_READY = 61,
  EVT_MV_LABEL = 62,
  EVT_MACHINE_LIST = 63,
  EVT_RESERVED_64 = 64,
  EVT_MEDIA_SERVER_STATE = 65,
  EVT_DEVICE_LINK_STATE = 66,
  EVT_DEVICE_DATA = 67,
  EVT_COUNT = 68
};

// ---------------------------------------------------------------------------
// What a callback receives. Every pointer is owned by the link and valid only
// for the duration of the call.
struct LinkEvent {
  uint16_t id = 0;
  // Source IPv4 text, NUL-terminated (the machine, keyboard, video board or
  // external device the event came from). Null for value requests.
  const char* ip = nullptr;
  // The record, exactly as long as the event table says (already checked):
  //  0, 1: the 6-byte MAC; 2: the packet; 5: 10-byte key map; 6: 23-byte key
  //  map; 7: position, reset; 62: the 40-byte OsdLabelRecord with bytes
  //  24..31 zero (the text is in `text`); 66: the connected byte; 67: the
  //  device's bytes; the others: their record.
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  // 15, 16, 19, 20: the layer index; 34..37: the output index; 2: the preview
  // channel (0..17). 0 otherwise.
  int32_t index = 0;
  // 0, 1: the video board's IPv4 text, or null when the machine has none.
  const char* videoIp = nullptr;
  // 62: the label text; 66: the external device's IPv4 text as a wide text.
  const char16_t* text = nullptr;
  uint32_t textLength = 0;
  // Value requests (39, 40, 41, 56, 59, 60, 61): the callback writes its
  // answer here (one flag byte, the 16-byte online list, the 2 take-flag
  // bytes) and sets replyLength.
  uint8_t reply[16] = {};
  uint32_t replyLength = 0;
};

// One function per event id. Its result is given back to the link where the
// event table names one (EVT_PREVIEW_STREAM: the preview channel's result);
// otherwise it is not used.
using LinkCallback = int (*)(LinkEvent& event);

// The dispatcher receives one task per event and must run it exactly once,
// on the thread where callbacks are to run. Tasks own their data.
using LinkTask = std::function<void()>;
using LinkDispatcher = std::function<void(LinkTask task)>;

// Installs the dispatcher (an empty one: callbacks run directly on the link's
// threads). Call before LinkStart.
void LinkInstallDispatcher(LinkDispatcher dispatcher);

// What a task is about, for a dispatcher that bounds or coalesces its queue
// (e.g. keeps only the newest heartbeat of a machine): the event id and the
// sender's IPv4 address in host order (0 for none), and whether it is a
// heartbeat with exactly the bytes of that sender's previous one, less than
// two seconds before (nothing changed: a dispatcher may run it with the next
// task instead of at once). The task itself stays opaque and must still run
// exactly once unless the dispatcher drops it on purpose.
struct LinkTaskInfo {
  uint16_t id = 0;
  uint32_t source = 0;
  bool repeat = false;
  uint32_t bytes = 0;  // the data an external device's event carries
};
using LinkTaggedDispatcher = std::function<void(const LinkTaskInfo& info, LinkTask task)>;

// Installs a dispatcher that is told what each task is about, in place of the
// plain one (installing either replaces the other).
void LinkInstallTaggedDispatcher(LinkTaggedDispatcher dispatcher);

// ---------------------------------------------------------------------------
// Start and end.

// Registers the callback for one event id (ids 0..67; others are ignored).
// A null callback removes the registration.
void LinkRegisterCallback(LinkCallback callback, uint16_t id);

// Opens the link's sockets and starts its threads; called again, it only asks
// the control keyboard to report its ports again (EVT_PANEL_PORT).
void LinkStart();

// Stops the threads, closes every socket and external-device connection. The
// registrations stay. Tasks already handed to the dispatcher still run, but
// find no data of the link alive (they own copies).
void LinkClose();

// open = false: forgets the adapter bound last (result true). open = true:
// binds a broadcast socket to that local IPv4 text (NUL-terminated, at most
// 15 characters); true when a broadcast sent now goes out over that adapter.
// Needs a started link (false before LinkStart).
bool LinkBindAdapter(const char* localIp, bool open);

// Non-zero when the 79-key USB keyboard with these ids answered. The link
// asks for the standard ids (kUsbKeyboardVendorId, kUsbKeyboardProductId) as
// it starts; other ids, or a question left unanswered for 300 ms, are asked
// again. The call waits at most 5 ms for an answer still outstanding, so a
// missing keyboard never holds up the caller.
int LinkOpenUsbKeyboard(uint16_t vendorId, uint16_t productId);

// ---------------------------------------------------------------------------
// Machine traffic. The results are 0 when the frame went out, -1 when it was
// refused (bad arguments, no route) or the send failed; callers may ignore them.

// Sends a command with its 32-byte payload to the machine with that IPv4
// text. With a null target, CMD_SEARCH (69) is broadcast on the adapter
// bound last, and codes 50 to 62 go to the control keyboard; any other code
// with a null target is refused.
int LinkSendCommand(uint16_t code, const uint8_t payload[32], const char* target);

// Sends one section of a whole MachineState (kMachineStateSize bytes at
// `state`) to the machine with that IPv4 text. Unknown sections are refused.
int LinkSendSection(uint8_t section, const void* state, const char* target);

// Raw bytes to the control keyboard / the USB keyboard.
int LinkSendPanelCommand(uint16_t code, const uint8_t* data, uint8_t length);
int LinkSendUsbKeyboardCommand(uint16_t code, const uint8_t* data, uint8_t length);

// The 384-byte 1-bit name picture for display key 0..14 of bank 0 or 1.
int LinkSendPresetIcon(uint8_t key, const uint8_t picture[384], uint8_t bank);

// A 1,024-byte firmware block for file 0 (first OLED display), 1 (second OLED
// display) or 2 (control keyboard); acknowledged by EVT_FW_BLOCK_ACK.
int LinkSendFirmwareChunk(const uint8_t block[1024], uint8_t file);

// Opens the preview stream of the IP video board over the local adapter with
// that IPv4 text; the result arrives as EVT_VIDEO_LINK_RESULT, the packets as
// EVT_PREVIEW_STREAM.
int LinkConnectVideoBoard(const char* localIp, const char* videoBoardIp);

// ---------------------------------------------------------------------------
// External devices (media servers, custom devices), one connection per device
// IPv4 text.

// tcp = 1: TCP connection (its state is reported later by
// EVT_DEVICE_LINK_STATE: 1 when connected, 0 when the connection failed or
// ended); tcp = 0: UDP socket bound to localIp:localPort (port 0 = any).
// Non-zero when the UDP socket is open or the TCP connection is under way.
// Data from the device arrives as EVT_DEVICE_DATA. Every caller passes true
// as the last argument; it changes nothing here. An open connection to the
// same device IP text is closed first.
uint8_t LinkOpenDevice(const char* deviceIp, uint16_t port, uint8_t tcp, const char* localIp,
                       uint16_t localPort, bool flag);

// Bytes for a device that is not connected are lost.
void LinkSendToDevice(const uint8_t* data, uint32_t length, const char* deviceIp);

void LinkCloseDevice(const char* deviceIp);

// ---------------------------------------------------------------------------
// Well-known values.
constexpr uint16_t CMD_SEARCH_CODE = 69;
constexpr uint16_t kUsbKeyboardVendorId = 0xFA0A;
constexpr uint16_t kUsbKeyboardProductId = 0x4F79;
constexpr size_t kMachineStateSize = 15704;
constexpr size_t kCommandPayloadSize = 32;
constexpr size_t kPresetIconSize = 384;
constexpr size_t kFirmwareBlockSize = 1024;
