/*
 * Plays one or more machines, each with an optional IP video board, and their keyboard over
 * loopback UDP. Start opens the sockets and a loop thread; Run reads datagrams and hands them to
 * the handlers, which change a machine's state and answer through Event and SendRaw. The same
 * thread sends heartbeats and delayed datagrams. Control lets another thread press keys, set
 * faults and start floods, so it and the loop share Impl under its mutex. Stop joins the flood and
 * loop threads before Close closes the sockets they use.
 */
#include "sim/simulator.h"
#include "sim/chassis_slots.h"
#include "sim/firmware_faults.h"
#include "sim/status_hold.h"

#include "core/records/machine_state.h"
#include "sim/sim_frame.h"
#include "sim/background_controls.h"
#include "sim/input_controls.h"
#include "sim/effect_controls.h"
#include "sim/layer_controls.h"
#include "sim/multiviewer_controls.h"
#include "sim/output_controls.h"
#include "sim/preview_streamer.h"
#include "sim/video_board_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <sstream>
#include <thread>

namespace zeb::sim {

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

// Event ids the simulator sends.
enum : uint16_t {
  // A name ending in 0 is the first id of a pair, one per display block: block 0 of the main
  // layers reports as 15 and block 1 as 16, so the code adds the block number to the id.
  kSearchAnswer = 0, kQueryAnswer = 1, kPreviewStream = 2, kVideoLinkResult = 4, kUsbKeys = 5, kPanelKeys = 6,
  kTbar = 7, kBoardSlot = 8, kInput = 9, kInputChanged = 10, kEthEntry = 11, kMainOutput0 = 13,
  kMainLayer0 = 15, kAuxOutput0 = 17, kAuxLayer0 = 19, kStatus = 22, kDeviceInfo = 24, kBoardStatus = 25,
  kOutputEffect = 28, kMainLayerKey0 = 30, kMvInputWindow = 32, kMvBusWindow = 33, kMainBlend = 34, kAuxLoop = 21,
  kMainBlendCurve = 35, kAuxBlend = 36, kAuxBlendCurve = 37, kHeartbeat = 42, kBkgSlots = 43, kPanelPort = 44,
  kBoardVersions = 46, kLinkTable = 48, kVideoBoardIp = 49, kFwEraseResult = 50, kUsbFwEraseResult = 51,
  kFwBlockAck = 52, kUsbFwBlockAck = 53, kFwVersion = 54, kUsbFwVersion = 55, kDetectDone = 57, kMvLabel = 62,
};

// The simulator's log: one line on standard error per dropped datagram or
// refused frame, in the words the link uses.
void SimLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SimLog(const char* format, ...) {
  // A longer message is cut at 511 characters; vsnprintf still ends it with a zero.
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fprintf(stderr, "zeb-sim: %s\n", line);
}

std::string Endpoint(const sockaddr_in& a) {
  char ip[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(ntohs(a.sin_port));
}

// A negative code means that no frame could be read from the datagram, so there is no code to
// print.
void LogDrop(const sockaddr_in& from, int code, const char* reason) {
  if (code < 0)
    SimLog("dropped datagram from %s: %s", Endpoint(from).c_str(), reason);
  else
    SimLog("dropped datagram from %s (code %d): %s", Endpoint(from).c_str(), code, reason);
}

constexpr const char* kNotAFrame = "not a link frame (length, magic or version)";

// The size bounds the spans that ApplySection writes into the state; the two offsets below locate
// the text handles it has to leave alone.
constexpr size_t kStateSize = sizeof(MachineState);
constexpr size_t kLabelsAt = offsetof(MachineState, osdLabels);
constexpr size_t kLabelTextAt = offsetof(OsdLabelRecord, labelText);

// Gives a bound, non-blocking UDP socket that the caller must close, or -1. The error text is
// filled in when the address or the bind fails, not when the socket itself can't be created, so
// callers have a fallback text of their own.
int OpenUdp(const std::string& ip, uint16_t port, bool reuse, std::string* error) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  int on = 1;
  if (reuse) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // 4 << 20 is 4 MiB, room for bursts such as a full state inquiry. The results of the two calls
  // are ignored: the kernel may grant less, and the socket works all the same.
  int size = 4 << 20;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  if (inet_pton(AF_INET, ip.c_str(), &a.sin_addr) != 1 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    if (error) *error = "cannot bind " + ip + ":" + std::to_string(port) + ": " + std::strerror(errno);
    close(fd);
    return -1;
  }
  return fd;
}

std::string Hex(const uint8_t* p, size_t n) {
  static const char* d = "0123456789ABCDEF";
  std::string s;
  s.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    s.push_back(d[p[i] >> 4]);
    s.push_back(d[p[i] & 15]);
  }
  return s;
}

// White space between digits is skipped, so "5A 45" and "5A45" both give two bytes. An odd number
// of digits is refused; empty text succeeds with no bytes. After a refusal the output may hold the
// bytes read so far, so callers use it only on success.
bool ParseHex(const std::string& text, Bytes* out) {
  std::string h;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) h.push_back(c);
  if (h.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < h.size(); i += 2) {
    unsigned v = 0;
    // The two isxdigit checks are needed because sscanf with %2x also takes a sign: "+5" would
    // otherwise pass as 5.
    if (std::sscanf(h.substr(i, 2).c_str(), "%2x", &v) != 1 || !std::isxdigit(static_cast<unsigned char>(h[i])) ||
        !std::isxdigit(static_cast<unsigned char>(h[i + 1])))
      return false;
    out->push_back(uint8_t(v));
  }
  return true;
}

// Copies a record's memory as it stands, so the layout of the record type is the layout on the
// wire: a reordered or resized field changes the datagram the program receives.
template <typename T>
Bytes Raw(const T& t) {
  static_assert(std::is_trivially_copyable_v<T>);
  Bytes b(sizeof(T));
  std::memcpy(b.data(), &t, sizeof(T));
  return b;
}

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// 24-bit two's complement, low byte first. FE FF FF reads as 0xFFFFFE; bit 23 is set, so 0x1000000
// is taken off and the result is -2.
int32_t S24(const uint8_t* p) {
  int32_t v = int32_t(p[0] | p[1] << 8 | p[2] << 16);
  return (v & 0x800000) ? v - 0x1000000 : v;
}
// The bytes are widened to unsigned before shifting, so a top byte of 0x80 or more doesn't shift
// into the sign bit of an int.
int32_t S32(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

int ExpectedInputs(uint8_t model) { return ChassisInputs(model); }

// Main output boards present: as many as configured, up to the chassis' places.
int OutputBoards(const MachineConfig& cfg) { return std::min(cfg.outputs, ChassisOutputBoards(cfg.model)); }

// One simulated machine: its settings, sockets, whole state and the faults a test has set on it.
// Machines are held by unique_ptr in Impl, so a reference captured by a callback stays good when
// the list grows.
struct Machine {
  MachineConfig cfg;
  int fd = -1;            // ip:base
  // Stays -1 without a video board. Run still gives it a place in its poll list, where a negative
  // descriptor is ignored.
  int videoFd = -1;       // videoIp:base+3
  std::unique_ptr<zeb::sim::VideoBoardServer> board;  // videoIp:8877 (TCP)
  MachineState state;
  uint8_t linkTable[20] = {};
  // The texts of the labels are kept here, beside the state, because the record itself holds just
  // an 8-byte handle field; LabelRecord joins the two for sending.
  std::u16string labelTexts[40];
  sockaddr_in host{};     // where events go: the sender of the last frame
  bool haveHost = false;
  // The sender of the last video connect frame. Control needs it to send to the video link, which
  // has its own socket and may have another peer address than the machine link.
  sockaddr_in videoHost{};
  bool haveVideoHost = false;
  // It is given videoFd to send from, so Close disconnects it before closing that socket.
  PreviewStreamer streamer;  // the video board's preview streams
  bool online = true;
  bool heartbeats = true;
  // SendRaw takes one off for every datagram it swallows, heartbeats included, so after "drop IP
  // 3" a heartbeat may use up one of the three.
  int dropCount = 0;
  int delayMs = 0;
  // Set by CMD_TAKE with a first byte of 3 and shown to the program in byte 25 of the heartbeat;
  // no status report carries it.
  uint8_t transitionToggle = 0;
  // Set by commands 39 and 40 and reported in bytes 7 and 9 of the status record.
  uint8_t panelToggleA = 0, panelToggleB = 0;
  // The clock's zero point counts as overdue, so the first pass of Run handles every machine's
  // heartbeat at once and sets the real time of the next.
  Clock::time_point nextHeartbeat{};
  zeb::sim::EffectSim effect;
};

// The machines of a flood: machine k plays 127.1.(k / 250).(k % 250 + 1)
// with MAC 02:5F:00:<k, 24 bits>. They have no sockets of their own: their
// datagrams leave one socket with the machine's source address set per
// datagram (any 127.x.x.x address is local).
constexpr int kMaxFloodSearch = 60000;
constexpr int kMaxFloodMachines = 10000;
constexpr int kMaxFloodRate = 1000000;
constexpr int kMaxFloodSeconds = 60;

// The last number runs from 1 to 250, which keeps 0 and 255 out of it. Machine 1234 gets 1234 /
// 250 = 4 and 1234 % 250 + 1 = 235, so 127.1.4.235.
in_addr FloodAddress(int k) {
  in_addr a{};
  a.s_addr = htonl(uint32_t(127) << 24 | 1u << 16 | uint32_t(k / 250) << 8 | uint32_t(k % 250 + 1));
  return a;
}

// Sends each datagram from its own source address (IP_PKTINFO), in batches.
// Returns how many went out.
int SendFrom(int fd, const sockaddr_in& to, const std::vector<in_addr>& sources, const std::vector<Bytes>& frames) {
  // One sendmmsg call carries up to 64 datagrams, which saves a system call for each. The header,
  // iovec and control arrays live on the stack for one batch.
  constexpr size_t kBatch = 64;
  int sent = 0;
  for (size_t at = 0; at < frames.size(); at += kBatch) {
    const size_t n = std::min(kBatch, frames.size() - at);
    mmsghdr msgs[kBatch]{};
    iovec iov[kBatch];
    alignas(cmsghdr) char control[kBatch][CMSG_SPACE(sizeof(in_pktinfo))];
    for (size_t i = 0; i < n; ++i) {
      // The iovec points straight at the caller's bytes without a copy. The cast only satisfies
      // the interface, which has no const variant; sending doesn't write through it.
      iov[i] = {const_cast<uint8_t*>(frames[at + i].data()), frames[at + i].size()};
      msghdr& h = msgs[i].msg_hdr;
      h.msg_name = const_cast<sockaddr_in*>(&to);
      h.msg_namelen = sizeof to;
      h.msg_iov = &iov[i];
      h.msg_iovlen = 1;
      h.msg_control = control[i];
      // The control buffer and its length must be set before CMSG_FIRSTHDR, which returns null
      // when the length is too small for a header.
      h.msg_controllen = sizeof control[i];
      cmsghdr* c = CMSG_FIRSTHDR(&h);
      c->cmsg_level = IPPROTO_IP;
      c->cmsg_type = IP_PKTINFO;
      c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
      in_pktinfo info{};
      // On sending, ipi_spec_dst is the local address the datagram leaves from. The port stays
      // that of the bound socket.
      info.ipi_spec_dst = sources[at + i];
      std::memcpy(CMSG_DATA(c), &info, sizeof info);
    }
    const int k = sendmmsg(fd, msgs, unsigned(n), 0);
    // A failed call ends the sending, and the count so far is returned. Callers compare it with
    // the number of frames they passed to notice the loss.
    if (k < 0) {
      SimLog("flood send failed: %s", std::strerror(errno));
      break;
    }
    sent += k;
  }
  return sent;
}

// A datagram held back by SendRaw until it is due. It owns its bytes and address, as the caller's
// copies are gone by the time Run sends it.
struct Pending {
  Clock::time_point due;
  int fd;
  sockaddr_in to;
  Bytes bytes;
};

}  // namespace

bool ParseMachineArg(const std::string& text, MachineConfig* out, std::string* error) {
  MachineConfig m;
  std::stringstream ss(text);
  std::string item;
  bool first = true, haveMac = false;
  while (std::getline(ss, item, ',')) {
    if (first) {
      m.ip = item;
      first = false;
      in_addr a{};
      // The top byte of the address in host order must be 127, so a simulated machine can't be set
      // up on an address of a real network.
      if (inet_pton(AF_INET, item.c_str(), &a) != 1 || (ntohl(a.s_addr) >> 24) != 127) {
        if (error) *error = "machine address must be a loopback address 127.x.x.x: " + item;
        return false;
      }
      continue;
    }
    auto eq = item.find('=');
    // An item without "=" becomes a key with an empty value. The number test below then fails for
    // it, so "model" alone is refused.
    std::string k = item.substr(0, eq), v = eq == std::string::npos ? "" : item.substr(eq + 1);
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // The whole value has to be a number: "8" passes, while "8x" leaves the end pointer on the x
    // and falls through to the bad option error.
    const bool num = !v.empty() && end && *end == 0;
    if (k == "model" && num && (n == 5 || n == 6 || n == 8)) {
      m.model = uint8_t(n);
    } else if (k == "inputs" && num && n >= 0 && n <= 40) {
      m.inputs = int(n);
    } else if (k == "outputs" && num && n >= 0 && n <= 8) {
      m.outputs = int(n);
    } else if (k == "mac") {
      unsigned b[6];
      char tail = 0;
      // The extra %c catches text after the sixth byte: it would raise the count from 6 to 7,
      // which is refused. The second test refuses parts above FF, since %x takes more than two
      // digits.
      if (std::sscanf(v.c_str(), "%x:%x:%x:%x:%x:%x%c", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5], &tail) != 6 ||
          std::any_of(b, b + 6, [](unsigned x) { return x > 255; })) {
        if (error) *error = "bad mac: " + v;
        return false;
      }
      for (int i = 0; i < 6; ++i) m.mac[size_t(i)] = uint8_t(b[i]);
      haveMac = true;
    } else if (k == "video" && v != "none") {
      in_addr a{};
      if (inet_pton(AF_INET, v.c_str(), &a) != 1 || (ntohl(a.s_addr) >> 24) != 127) {
        if (error) *error = "video board address must be a loopback address: " + v;
        return false;
      }
      m.videoIp = v;
      m.noVideoBoard = false;
    } else if (k == "video" && v == "none") {
      m.videoIp.clear();
      m.noVideoBoard = true;
    } else {
      if (error) *error = "bad machine option: " + item;
      return false;
    }
  }
  if (first) {
    if (error) *error = "empty machine";
    return false;
  }
  if (!haveMac) {
    in_addr a{};
    inet_pton(AF_INET, m.ip.c_str(), &a);
    uint32_t h = ntohl(a.s_addr);
    m.mac = {0x02, 0x5A, uint8_t(h >> 24), uint8_t(h >> 16), uint8_t(h >> 8), uint8_t(h)};
  }
  *out = m;
  return true;
}

// Everything the loop thread and the callers of Control work on. The methods take no lock
// themselves: Run and Simulator::Control lock the mutex around them.
struct Simulator::Impl {
  Config cfg;
  // Guards the machines, the pending queue, the hosts and the key maps. Run lets go of it while it
  // waits in poll, which is when Control gets its turn.
  std::mutex mu;
  FirmwareFaults fwFaults;  // the keyboards' firmware answers (sim/firmware_faults.h)
  StatusHold statusHold;    // status reports a test holds back (sim/status_hold.h)
  std::vector<std::unique_ptr<Machine>> machines;
  int searchFd = -1, panelFd = -1, usbFd = -1;
  // A pipe that ends the loop's poll early: Run polls end 0, and a byte written to end 1 makes it
  // work out its timeout again.
  int wake[2] = {-1, -1};
  std::atomic<bool> running{false};
  std::thread loop;
  FILE* log = nullptr;
  // Shared by the control and the USB keyboard: the last sender on either socket receives the
  // events of both.
  sockaddr_in panelHost{};
  bool havePanelHost = false;
  // One bit per key, set while the key is down. 177 keys need 23 bytes: key 176, the last, is bit
  // 0 of byte 22.
  uint8_t panelKeys[23] = {};
  // 79 keys in 10 bytes, laid out like the map above.
  uint8_t usbKeys[10] = {};
  // Sent from the front by Run, so datagrams leave in the order they were queued, also when a
  // later one has a shorter delay.
  std::deque<Pending> pending;
  sockaddr_in searchHost{};  // the sender of the last search
  bool haveSearchHost = false;
  // Floods: one socket for every flood machine, a thread for heartbeats.
  int floodFd = -1;
  std::thread flood;
  std::atomic<bool> floodStop{false};
  std::atomic<int64_t> floodSent{0};
  int answerDelayMs = 0;  // while answering a search or an inquiry: the configured latency

  // Expects the loop and flood threads to be joined already, which Simulator::Stop does from the
  // owner's destructor.
  ~Impl() { Close(); }

  // Gives back sockets, pipe and log. Each descriptor is set to -1 and the log to null, so calling
  // it again, as Start, Stop and the destructor together do, closes nothing twice. The machines
  // themselves stay in the list until the next Start.
  void Close() {
    for (auto& m : machines) {
      // Has to come before the close below: the streamer sends from videoFd, and a closed
      // descriptor's number can be given to a new file at once.
      m->streamer.Disconnect();
      if (m->fd >= 0) close(m->fd);
      if (m->videoFd >= 0 && m->videoFd != m->fd) close(m->videoFd);
      m->fd = m->videoFd = -1;
      m->board.reset();  // its thread stops before the log closes
    }
    for (int* fd : {&searchFd, &panelFd, &usbFd, &floodFd, &wake[0], &wake[1]}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
    if (log) std::fclose(log);
    log = nullptr;
  }

  // --- building the default state of a machine ---------------------------
  void InitState(Machine& m) {
    // Fills in what a program finds at its first inquiry, working from the model and the
    // configured numbers of inputs and outputs. Values not set here keep the defaults of
    // MachineState.
    MachineState& s = m.state;
    const int expected = ExpectedInputs(m.cfg.model);
    for (int b = 0; b < 2; ++b) {
      for (DisplayBlock* blk : {&s.mainBlocks[b], &s.auxBlocks[b]}) {
        blk->OPBRIGHTNESS = 50;
        blk->OPCONTRAST = 50;
        for (int o = 0; o < 8; ++o) {
          OutputRecord& r = blk->outputs[o];
          // Outputs beyond the configured boards get an unplaced position and are switched off,
          // but their sizes are filled in like the others'.
          const SlotPort at = o < OutputBoards(m.cfg) ? OutputBoardPlace(m.cfg.model, o) : SlotPort{};
          const bool present = at.Placed();
          r.OPBOARDSLOT = at.slot;
          r.OPBOARDINDEX = at.port;
          // The outputs stand side by side without overlap: output 3 starts at 3 * 1920 = 5760.
          r.OUTPUTHS = o * 1920;
          r.OUTPUTHACT = 1920;
          r.OUTPUTVACT = 1080;
          r.OUTPUTDISPHACT = 1920;
          r.OUTPUTDISPVACT = 1080;
          r.OPPANELHACT = 1920;
          r.OPPANELVACT = 1080;
          r.OPLOGOINFO = 7;
          r.OUTPUTONOFF = present ? 1 : 0;
          r.OPBRIGHTNESS = 50;
          r.OPCONTRAST = 50;
        }
        for (int l = 0; l < 16; ++l) {
          LayerRecord& r = blk->layers[l];
          // Layer l starts with key l, and 255 as slot and index stands for no source yet.
          r.VSKEY = uint8_t(l);
          r.VSBOARDSLOT = 255;
          r.VSBOARDINDEX = 255;
          r.VSALPHA = 255;
          r.keyLayerIndex = uint8_t(l);
        }
      }
    }
    for (int o = 0; o < 8; ++o) s.effects[o].effectOutput = uint8_t(o), s.effects[o].effectGroup = 4;
    for (int i = 0; i < 12; ++i) {
      BoardSlot& b = s.boards[i];
      b.OPBOARDID = uint8_t(i);
      b.OPBOARDSLOT = 255;
      b.OPBOARDINDEX = 255;
      // Places 0 up to the number of output boards are main outputs and place 10 is the video
      // board; the others keep slot and index 255.
      if (i < OutputBoards(m.cfg)) {
        const SlotPort at = OutputBoardPlace(m.cfg.model, i);
        // A main output board's code is the number of the main output (and AUX output) it drives.
        b.OPBOARDSLOT = at.slot, b.OPBOARDINDEX = at.port, b.OPBOARDTYPE = uint8_t(i), b.OPBOARDACKED = 1;
      } else if (i == 10) {  // the IP video board; slot and index 255 when the machine has none
        b.OPBOARDTYPE = 10;
        const SlotPort at = VideoBoardPlace(m.cfg.model);
        if (!m.cfg.noVideoBoard) b.OPBOARDSLOT = at.slot, b.OPBOARDINDEX = at.port, b.OPBOARDACKED = 1;
      }
      b.OPBOARDFPGAVER = 0x0102;
      b.boardVersion = uint16_t(0x0100 + i);
    }
    for (int i = 0; i < 40; ++i) {
      InputRecord& r = s.inputs[i];
      r.IPBOARDID = uint8_t(i);
      // Inputs fall into three groups: those below cfg.inputs are present with a signal, those up
      // to the chassis size are present without one, and the rest have no board.
      if (i < expected) {
        const SlotPort at = InputPlace(m.cfg.model, i);
        r.IPBOARDSLOT = at.slot;
        r.IPBOARDINDEX = at.port;
        r.IPBOARDTYPE = IsLinkInput(m.cfg.model, i) ? kInputTypeLink : kInputTypeHdmi;
        // A captured size of 1920 x 1080 is what gives an input its signal. The "signal" control
        // writes the same two fields, with 0 for no signal.
        if (i < m.cfg.inputs) r.IPBOARDCAPHACTSTD = 1920, r.IPBOARDCAPVACTSTD = 1080;
        SetReportedInputValues(r, 1920, 1080);  // also an input whose signal comes later
      } else {
        r.IPBOARDSLOT = 255, r.IPBOARDINDEX = 255, r.IPBOARDTYPE = kInputTypeNone;
      }
    }
    // Slot 255 turns an entry off, so there is no stream from the map until CMD_ETH_MAP arrives.
    for (int i = 0; i < 18; ++i) s.ethMap[i].ETHID = uint8_t(i), s.ethMap[i].ETHSLOT = 255;
    for (int i = 0; i < 5; ++i) {
      MvBusWindow& w = s.mvBusWindows[i];
      w.mvShown = 1, w.mvKind = i == 4 ? 1 : 0, w.mvNumber = uint8_t(i);
      // Three windows to a row: window 4 is in column 1 of row 1, at x = 640 and y = 360.
      w.mvX = (i % 3) * 640, w.mvY = (i / 3) * 360, w.mvWidth = 640, w.mvHeight = 360;
    }
    for (int i = 0; i < 10; ++i) {
      MvInputWindow& w = s.mvInputWindows[i];
      // Input window k shows the machine's input k, as a machine fresh from the factory does.
      const SlotPort at = InputPlace(m.cfg.model, i);
      w.mvShown = 1, w.mvInput = at.slot, w.mvPage = uint8_t(at.port & 0x0F), w.mvNumber = uint8_t(i);
      // Two rows of five below the bus windows: window 7 is in column 2 of row 1, at x = 2 * 384 =
      // 768 and y = 720 + 180 = 900.
      w.mvX = uint16_t((i % 5) * 384), w.mvY = uint16_t(720 + (i / 5) * 180), w.mvWidth = 384, w.mvHeight = 180;
    }
    for (int i = 0; i < 40; ++i) {
      OsdLabelRecord& l = s.osdLabels[i];
      l.labelNumber = uint8_t(i), l.labelWidth = 200, l.labelHeight = 64, l.labelRed = 255, l.labelGreen = 255,
      l.labelBlue = 255;
    }
    s.controlBoardInfo.infoKind = 0;
    // The model number sits in the top four bits: model 8 gives 0x8123.
    s.controlBoardInfo.infoVersionA = uint16_t(m.cfg.model << 12 | 0x123);
    s.controlBoardInfo.infoVersionF = 0x0200;
    // Board information: one record per main output board, then per input board.
    for (int i = 0; i < 6; ++i) {
      const SlotPort at = OutputBoardPlace(m.cfg.model, i);
      s.outputBoardInfo[i].infoKind = 1, s.outputBoardInfo[i].infoSlot = at.Placed() ? at.slot : 255;
    }
    for (int i = 0; i < 10; ++i) {
      // Input boards are counted in steps of four inputs, so record i takes its slot from input 4
      // * i: record 2 from input 8.
      const SlotPort at = InputPlace(m.cfg.model, 4 * i);
      s.inputBoardInfo[i].infoKind = 2, s.inputBoardInfo[i].infoSlot = at.Placed() ? at.slot : 255;
    }
    std::memset(s.boardStatus.slotTemperature, 40, sizeof s.boardStatus.slotTemperature);
    s.boardStatus.errorSlotA = s.boardStatus.errorIndexA = s.boardStatus.errorSlotB = s.boardStatus.errorIndexB = 255;
  }

  // --- sending ------------------------------------------------------------
  void SendRaw(Machine* m, int fd, const sockaddr_in& to, Bytes bytes) {
    // The one way out for machine and keyboard datagrams, and where the faults act: first offline,
    // then drop, then delay. A null machine means a keyboard, which has none of these. The caller
    // must hold the mutex, as the pending queue is changed here.
    if (m) {
      if (!m->online) return;
      if (m->dropCount > 0) {
        --m->dropCount;
        return;
      }
      // The longer of the machine's own delay and the one set for the present answer counts; they
      // aren't added. With "delay IP 50" and a latency of 20 ms, a search answer leaves after 50
      // ms.
      if (const int delay = std::max(m->delayMs, answerDelayMs); delay > 0) {
        pending.push_back({Clock::now() + std::chrono::milliseconds(delay), fd, to, std::move(bytes)});
        // Run may be sleeping towards a later time than this datagram's, so it is woken to shorten
        // its timeout.
        char c = 1;
        (void)!write(wake[1], &c, 1);
        return;
      }
    }
    sendto(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }

  // Without a host there is nowhere to send, so the event is lost, not kept for later. A status
  // report may be held back here instead of sent.
  void Event(Machine& m, uint16_t id, const Bytes& record, int32_t index = 0) {
    if (!m.haveHost) return;
    if (id == kStatus && statusHold.Keep(m.cfg.ip, record)) return;
    SendRaw(&m, m.fd, m.host, WriteFrame(kEvent, id, index, record.data(), record.size()));
  }

  // Makes the callback through which the effect code reports. The requested delay is set just for
  // the one Event call and then cleared, so it can't slow down other datagrams.
  zeb::sim::EffectReport EffectReporter(Machine& m) {
    return [this, &m](uint16_t id, const Bytes& r, int delayMs) {
      answerDelayMs = delayMs;
      Event(m, id, r);
      answerDelayMs = 0;
    };
  }

  // The keyboard's counterpart of Event. It passes no machine, so drop, delay and offline have no
  // effect on it.
  void PanelEvent(int fd, uint16_t id, const Bytes& record) {
    if (!havePanelHost) return;
    SendRaw(nullptr, fd, panelHost, WriteFrame(kEvent, id, 0, record.data(), record.size()));
  }

  // The 22-byte record is the MAC, then the video board's address as text. An empty videoIp means
  // that the board shares the machine's address, which is then sent instead.
  Bytes SearchRecord(const Machine& m) {
    Bytes r(22, 0);
    std::memcpy(r.data(), m.cfg.mac.data(), 6);
    if (m.cfg.noVideoBoard) return r;  // no video board: the 16 bytes of its address stay zero
    const std::string& v = m.cfg.videoIp.empty() ? m.cfg.ip : m.cfg.videoIp;
    std::memcpy(r.data() + 6, v.data(), std::min<size_t>(v.size(), 15));
    return r;
  }

  // 32 bytes, zero where nothing is set. Bytes 0 and 8 say which of the two blocks is on program,
  // for main and AUX.
  Bytes StatusRecord(const Machine& m) {
    Bytes r(32, 0);
    r[0] = uint8_t(m.state.mainProgramBlock);
    r[8] = uint8_t(m.state.auxProgramBlock);
    std::memcpy(r.data() + 10, m.state.effectStatus, 6);
    r[7] = m.panelToggleA;
    r[9] = m.panelToggleB;
    r[28] = m.state.statusByte28;
    return r;
  }

  // The signal flags take the last five bytes, 27 to 31, one bit per input: input 13 is bit 5 of
  // byte 28. An input needs both a board and a signal for its bit.
  Bytes HeartbeatRecord(const Machine& m) {
    Bytes r(32, 0);
    r[23] = uint8_t(m.state.mainProgramBlock);
    r[24] = uint8_t(m.state.auxProgramBlock);
    r[25] = m.transitionToggle;
    for (int i = 0; i < 40; ++i)
      if (m.state.inputs[i].IsPresent() && m.state.inputs[i].HasSignal()) r[size_t(27 + i / 8)] |= uint8_t(1 << (i % 8));
    return r;
  }

  // The 40 bytes of the label record, then its text as UTF-16, low byte first. A two-letter label
  // makes 44 bytes; an empty one makes 40.
  Bytes LabelRecord(const Machine& m, int i) {
    Bytes r(40 + 2 * m.labelTexts[i].size(), 0);
    std::memcpy(r.data(), &m.state.osdLabels[i], 40);
    // The text field holds a handle that means nothing to the receiver, so it goes out as zeros;
    // the text itself follows the record.
    std::memset(r.data() + kLabelTextAt, 0, 8);
    for (size_t k = 0; k < m.labelTexts[i].size(); ++k) {
      r[40 + 2 * k] = uint8_t(m.labelTexts[i][k]);
      r[41 + 2 * k] = uint8_t(m.labelTexts[i][k] >> 8);
    }
    return r;
  }

  // The answer to CMD_QUERY_STATE: the whole state, record by record, in the
  // order a machine sends it; the board versions end the inquiry.
  void SendAllRecords(Machine& m) {
    // Runs under one lock, so the records describe a single moment and no command can change the
    // state between them.
    const MachineState& s = m.state;
    Event(m, kQueryAnswer, SearchRecord(m));
    Event(m, kDeviceInfo, Raw(s.controlBoardInfo));
    for (int i = 0; i < OutputBoards(m.cfg) && i < 6; ++i) Event(m, kDeviceInfo, Raw(s.outputBoardInfo[i]));
    for (int i = 0; i < 2; ++i) Event(m, kDeviceInfo, Raw(s.inputBoardInfo[i]));
    for (int i = 0; i < 12; ++i) Event(m, kBoardSlot, Raw(s.boards[i]));
    Event(m, kStatus, StatusRecord(m));
    const DisplayBlock* blocks[4] = {&s.mainBlocks[0], &s.mainBlocks[1], &s.auxBlocks[0], &s.auxBlocks[1]};
    const uint16_t outputIds[4] = {kMainOutput0, kMainOutput0 + 1, kAuxOutput0, kAuxOutput0 + 1};
    const uint16_t layerIds[4] = {kMainLayer0, kMainLayer0 + 1, kAuxLayer0, kAuxLayer0 + 1};
    // The block's place in these three tables ties records to ids: b = 2 is AUX block 0, sent as
    // kAuxOutput0 and kAuxLayer0.
    for (int b = 0; b < 4; ++b)
      for (int o = 0; o < OutputBoards(m.cfg); ++o) Event(m, outputIds[b], Raw(blocks[b]->outputs[o]));
    // Main blocks report 16 layers and AUX blocks 8. The layer number goes in the frame's
    // argument.
    for (int b = 0; b < 4; ++b)
      for (int l = 0; l < (b < 2 ? 16 : 8); ++l) Event(m, layerIds[b], Raw(blocks[b]->layers[l]), l);
    for (int b = 0; b < 2; ++b)
      for (int l = 0; l < 16; ++l) {
        Bytes k(15);
        // The colour keys are bytes 35 to 48 of the layer record. They are sent again as a record
        // of their own, with the layer number as byte 14, in the form commands 32 and 33 report
        // them.
        std::memcpy(k.data(), reinterpret_cast<const uint8_t*>(&s.mainBlocks[b].layers[l]) + 35, 14);
        k[14] = uint8_t(l);
        Event(m, uint16_t(kMainLayerKey0 + b), k);
      }
    for (int side = 0; side < 2; ++side)
      for (int o = 0; o < 8; ++o) {
        const BlendRecord& br = side == 0 ? s.mainBlocks[0].blends[o] : s.auxBlocks[0].blends[o];
        // The same bytes go out twice, once under the blend id and once under the curve id, with
        // the output number as argument. Both come from block 0 of their side.
        Event(m, uint16_t(side == 0 ? kMainBlend : kAuxBlend), Raw(br), o);
        Event(m, uint16_t(side == 0 ? kMainBlendCurve : kAuxBlendCurve), Raw(br), o);
      }
    for (int o = 0; o < OutputBoards(m.cfg); ++o) Event(m, kOutputEffect, Raw(s.effects[o]));
    for (int i = 0; i < ExpectedInputs(m.cfg.model); ++i) Event(m, kInput, Raw(s.inputs[i]));
    for (int i = 0; i < 18; ++i) Event(m, kEthEntry, Raw(s.ethMap[i]));
    for (int i = 0; i < 5; ++i) Event(m, kMvBusWindow, Raw(s.mvBusWindows[i]));
    for (int i = 0; i < 10; ++i) Event(m, kMvInputWindow, Raw(s.mvInputWindows[i]));
    for (int i = 0; i < 40; ++i) Event(m, kMvLabel, LabelRecord(m, i));
    Event(m, kLinkTable, Bytes(m.linkTable, m.linkTable + 20));
    Event(m, kBkgSlots, Bytes(s.bkgSlotMasks, s.bkgSlotMasks + 8));
    Bytes vip(6, 0);
    in_addr a{};  // 0.0.0.0 without a video board
    if (!m.cfg.noVideoBoard) inet_pton(AF_INET, (m.cfg.videoIp.empty() ? m.cfg.ip : m.cfg.videoIp).c_str(), &a);
    std::memcpy(vip.data() + 2, &a.s_addr, 4);
    if (!m.cfg.noVideoBoard) Event(m, kVideoBoardIp, vip);  // a machine without a video board sends none
    Event(m, kBoardStatus, Raw(s.boardStatus));
    Bytes versions(20);
    // High byte first, unlike the two-byte command fields that U16 reads. Board 3 starts with
    // version 0x0103 and is sent as 01 03.
    for (int i = 0; i < 10; ++i) versions[size_t(2 * i)] = uint8_t(s.boards[i].boardVersion >> 8),
                                 versions[size_t(2 * i + 1)] = uint8_t(s.boards[i].boardVersion);
    Event(m, kBoardVersions, versions);
  }

  // --- the log --------------------------------------------------------------
  void Log(const std::string& target, const char* kind, unsigned code, const Bytes& payload) {
    // Writes one line per frame: UTC time to the millisecond, target address, kind, code and the
    // payload in hex.
    if (!log) return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm t{};
    gmtime_r(&ts.tv_sec, &t);
    std::fprintf(log, "%02d:%02d:%02d.%03ld %s %s %u %s\n", t.tm_hour, t.tm_min, t.tm_sec, ts.tv_nsec / 1000000,
                 target.c_str(), kind, code, Hex(payload.data(), payload.size()).c_str());
    // Flushed after every line, so a test can read the log while the simulator is still running.
    std::fflush(log);
  }

  // --- applying commands ------------------------------------------------------
  void ApplyLayer(Machine& m, DisplayBlock& blk, uint16_t reportId, const uint8_t* p) {
    // The layer number is in byte 30. A number beyond the 16 layers is ignored without a report;
    // otherwise the whole new record goes back, which is how the program learns that the change
    // was taken.
    const uint8_t index = p[30];
    if (index >= 16) return;
    LayerRecord& r = blk.layers[index];
    r.VSBOARDSLOT = p[0];
    r.VSBOARDINDEX = p[1];
    r.VSZOOMHS = U16(p + 2);
    r.VSZOOMVS = U16(p + 4);
    r.VSZOOMHACT = U16(p + 6);
    r.VSZOOMVACT = U16(p + 8);
    r.VSZOOMHORG = U16(p + 10);
    r.VSZOOMVORG = U16(p + 12);
    // Place and size are signed 24-bit values, so a layer may start left of or above the picture's
    // edge.
    r.VSHS = S24(p + 14);
    r.VSVS = S24(p + 17);
    r.VSHACT = S24(p + 20);
    r.VSVACT = S24(p + 23);
    // Two fields share byte 26: 0x21 sets VSONOFF to 1 from the low half and VSZOOMONOFF to 2 from
    // the high half.
    r.VSONOFF = p[26] & 0x0F;
    r.VSZOOMONOFF = p[26] >> 4;
    r.VSKEY = p[27];
    r.VSAREA = p[28];
    r.VSALPHA = p[31];
    Event(m, reportId, Raw(r), index);
  }

  // The first 25 bytes are alike for main and AUX, with the output number in byte 24. After that
  // main carries brightness and contrast, which pushes its size fields from bytes 25 and 27 to 27
  // and 29. Reading one form as the other would take brightness for part of a width.
  void ApplyOutput(Machine& m, DisplayBlock& blk, uint16_t reportId, const uint8_t* p, bool aux) {
    const uint8_t index = p[24];
    if (index >= 8) return;
    OutputRecord& r = blk.outputs[index];
    r.OPBOARDSLOT = p[0];
    r.OPBOARDINDEX = p[1];
    r.OUTPUTONOFF = p[2];
    r.OPPANELHACT = U16(p + 4);
    r.OPPANELVACT = U16(p + 6);
    r.OUTPUTDISPHS = U16(p + 8);
    r.OUTPUTDISPVS = U16(p + 10);
    r.OUTPUTDISPHACT = U16(p + 12);
    r.OUTPUTDISPVACT = U16(p + 14);
    r.OUTPUTHS = S32(p + 16);
    r.OUTPUTVS = S32(p + 20);
    if (aux) {
      r.OUTPUTHACT = U16(p + 25);
      r.OUTPUTVACT = U16(p + 27);
    } else {
      r.OPBRIGHTNESS = p[25];
      r.OPCONTRAST = p[26];
      r.OUTPUTHACT = U16(p + 27);
      r.OUTPUTVACT = U16(p + 29);
    }
    Event(m, reportId, Raw(r));
  }

  // Finds an input by its place in the chassis; null when no present input has that slot and
  // index. The pointer leads into the machine's state, so writing through it changes the input.
  InputRecord* FindInput(Machine& m, uint8_t slot, uint8_t index) {
    for (auto& r : m.state.inputs)
      if (r.IsPresent() && r.IPBOARDSLOT == slot && r.IPBOARDINDEX == index) return &r;
    return nullptr;
  }

  // Carries out one 32-byte command and sends the events that go with it. Codes without a case
  // change nothing and get no answer.
  void ApplyCommand(Machine& m, uint16_t code, const Bytes& payload) {
    // The cases read as far as p[31] with no checks of their own, so this test has to stay ahead
    // of them.
    if (payload.size() != 32) return;
    const uint8_t* p = payload.data();
    MachineState& s = m.state;
    // The input and output handlers see the command first. A code that one of them takes ends here
    // and does not reach the switch.
    if (ApplyInputCommand(code, p, s, m.linkTable, [&](uint16_t id, const Bytes& r) { Event(m, id, r); })) return;
    if (ApplyOutputCommand(code, p, s, {[&](uint16_t id, const Bytes& r, int32_t i) { Event(m, id, r, i); },
                                        [&] { Event(m, kStatus, StatusRecord(m)); }}))
      return;
    switch (code) {
      case 69:  // CMD_SEARCH
        // Event takes no delay argument, so the latency is set around the call. It must go back to
        // 0, or later heartbeats and reports would be late too.
        answerDelayMs = int(cfg.latencyMs);
        Event(m, kSearchAnswer, SearchRecord(m));
        answerDelayMs = 0;
        break;
      case 15:  // CMD_ETH_MAP
        ApplyEthMap(s, p);
        // The map decides which input each channel streams, so the streamer gets the new choice as
        // soon as the map has changed.
        m.streamer.SetStreams(PreviewStreamsOf(s));
        break;
      case 94:  // CMD_QUERY_STATE
        answerDelayMs = int(cfg.latencyMs);
        SendAllRecords(m);
        answerDelayMs = 0;
        break;
      case 31:  // CMD_CAPTURE_EFFECT_IMAGE
        AnswerCapture(m.effect, p, EffectReporter(m));
        break;
      case 10:  // CMD_TAKE
        if (p[0] == 1 || p[0] == 4) {  // take / cut, group pre-take
          // A take swaps the program block between 0 and 1, for main and AUX separately. With p[2]
          // = 1 and p[3] = 0 only main changes; the status report is sent whichever flags are set.
          if (p[2] == 1) s.mainProgramBlock = s.mainProgramBlock == 0 ? 1 : 0;
          if (p[3] == 1) s.auxProgramBlock = s.auxProgramBlock == 0 ? 1 : 0;
          Event(m, kStatus, StatusRecord(m));
        } else if (p[0] == 3) {
          m.transitionToggle = p[1];
        }
        break;
      case 14:  // CMD_MAIN_LAYER_ORDER
        ApplyLayerOrder(s, p, [&](uint16_t id, const Bytes& r, int32_t index) { Event(m, id, r, index); });
        break;
      case 1: case 6: ApplyLayer(m, s.mainBlocks[0], kMainLayer0, p); break;
      case 2: case 7: ApplyLayer(m, s.mainBlocks[1], kMainLayer0 + 1, p); break;
      case 16: case 44: ApplyLayer(m, s.auxBlocks[0], kAuxLayer0, p); break;
      case 17: case 45: ApplyLayer(m, s.auxBlocks[1], kAuxLayer0 + 1, p); break;
      case 8: ApplyOutput(m, s.mainBlocks[0], kMainOutput0, p, false); break;
      case 9: ApplyOutput(m, s.mainBlocks[1], kMainOutput0 + 1, p, false); break;
      case 41: ApplyOutput(m, s.auxBlocks[0], kAuxOutput0, p, true); break;
      case 42: ApplyOutput(m, s.auxBlocks[1], kAuxOutput0 + 1, p, true); break;
      case 12: case 13: case 18: case 19: {  // clear the layers of a block
        DisplayBlock& blk = code == 12 ? s.mainBlocks[0] : code == 13 ? s.mainBlocks[1]
                          : code == 18 ? s.auxBlocks[0] : s.auxBlocks[1];
        // No event is sent for this, unlike for the commands that set a single layer.
        for (auto& l : blk.layers) l.VSONOFF = 0;
        break;
      }
      case 26:  // CMD_INPUT_CONNECTOR: slot, 4K port
        // The command names a slot but no index, so every 4K input on that slot takes the port and
        // gets its own event.
        for (auto& r : s.inputs)
          if (r.IsPresent() && r.IPBOARDSLOT == p[0] && r.IPBOARDTYPE == kInputType4K) {
            r.IPBOARD4KPort = p[1];
            Event(m, kInputChanged, Raw(r));
          }
        break;
      case 89:  // CMD_QUERY_INPUT
        if (InputRecord* r = FindInput(m, p[0], p[1])) Event(m, kInputChanged, Raw(*r));
        break;
      case 39:  // CMD_PANEL_TOGGLE_A
      case 40:  // CMD_PANEL_TOGGLE_B
        (code == 39 ? m.panelToggleA : m.panelToggleB) = p[0];
        Event(m, kStatus, StatusRecord(m));
        break;
      case 32: case 33: {  // CMD_MAIN_LAYER_KEY_0/1: colour keys of one layer
        const uint8_t index = p[30];
        if (index >= 16) break;
        // The command's byte order differs from the record's. Bytes 0 to 6 go to 35 to 41, bytes 7
        // to 12 to 43 to 48, and byte 13 to 42, between them. The report then reads 35 to 48 in
        // record order.
        uint8_t* r = reinterpret_cast<uint8_t*>(&s.mainBlocks[code - 32].layers[index]);
        std::memcpy(r + 35, p, 7);       // key 0 on, ranges
        std::memcpy(r + 43, p + 7, 6);   // key 1 ranges
        r[42] = p[13];                   // key 1 on
        Bytes k(r + 35, r + 49);
        k.push_back(index);
        Event(m, uint16_t(kMainLayerKey0 + (code - 32)), k);
        break;
      }
      case 20:  // CMD_AUX_LOOP
        // Three groups of three bytes: slot, index and flag. The second group is bytes 3, 4 and 5.
        for (int i = 0; i < 3; ++i) {
          s.auxLoop.auxLoopSlot[i] = p[3 * i];
          s.auxLoop.auxLoopIndex[i] = p[3 * i + 1];
          s.auxLoop.auxLoopFlag[i] = p[3 * i + 2];
        }
        Event(m, kAuxLoop, Raw(s.auxLoop));
        break;
      case 22:  // CMD_MV_INPUT_WINDOWS
        // Ten pairs of bytes, one per window, and ten reports, whether or not a window has
        // changed.
        for (int i = 0; i < 10; ++i) {
          s.mvInputWindows[i].mvInput = p[2 * i];
          s.mvInputWindows[i].mvPage = p[2 * i + 1];
          Event(m, kMvInputWindow, Raw(s.mvInputWindows[i]));
        }
        break;
      case 28:  // CMD_BACKGROUND
        ApplyBackgroundCommand(s, p, [&](uint16_t id, const Bytes& r) { Event(m, id, r); });
        break;
      case 29:  // CMD_OUTPUT_COLORS
        // Byte 0 picks one of the two main blocks; a higher value would index past them.
        if (p[0] > 1) break;
        for (int o = 0; o < 8; ++o) {
          OutputRecord& r = s.mainBlocks[p[0]].outputs[o];
          r.OPBKG_R = p[1 + 3 * o], r.OPBKG_G = p[2 + 3 * o], r.OPBKG_B = p[3 + 3 * o];
        }
        break;
      case 49: {  // CMD_MV_LABEL
        const uint8_t n = p[0];
        if (n >= 40) break;
        OsdLabelRecord& l = s.osdLabels[n];
        l.labelX = int16_t(U16(p + 1));
        l.labelY = int16_t(U16(p + 3));
        l.labelBlue = p[5], l.labelGreen = p[6], l.labelRed = p[7], l.labelSize = p[8];
        std::u16string t;
        // The text ends at the first zero or after byte 28, so it has at most 20 characters. Each
        // byte becomes one UTF-16 unit.
        for (int i = 9; i <= 28 && p[i]; ++i) t.push_back(char16_t(p[i]));
        m.labelTexts[n] = t;
        ReportMultiviewer(code, n, MultiviewerReportsOf(m));
        break;
      }
      case 86:  // CMD_MV_APPLY
        ReportMultiviewer(code, -1, MultiviewerReportsOf(m));
        break;
      default:
        break;
    }
  }

  // Collects the three ways to report a multiviewer record by its number, so the multiviewer code
  // can send them without knowing Machine. The callbacks refer to the machine and don't copy it,
  // so they read its state as it is when they are called.
  MultiviewerReports MultiviewerReportsOf(Machine& m) {
    return {[&](int i) { Event(m, kMvBusWindow, Raw(m.state.mvBusWindows[i])); },
            [&](int i) { Event(m, kMvInputWindow, Raw(m.state.mvInputWindows[i])); },
            [&](int i) { Event(m, kMvLabel, LabelRecord(m, i)); }};
  }

  // Writes raw spans into the state: offset and length as two bytes each, low byte first, then the
  // data. 10 00 02 00 AA BB puts AA BB at offset 16. Spans are written as they are read, so those
  // ahead of a malformed one stay in place. No length check is made per field, just against the
  // whole state.
  void ApplySection(Machine& m, uint16_t code, const Bytes& payload, const sockaddr_in& from) {
    uint8_t* base = reinterpret_cast<uint8_t*>(&m.state);
    size_t at = 0;
    while (at + 4 <= payload.size()) {
      const size_t off = U16(&payload[at]), len = U16(&payload[at + 2]);
      at += 4;
      // Both ends are checked before a byte is written: the data must lie within the payload and
      // the target within the state.
      if (at + len > payload.size() || off + len > kStateSize) {
        LogDrop(from, code, "malformed record (a span runs past the section or the state)");
        return;
      }
      for (size_t i = 0; i < len; ++i) {
        // The labels are 40 records of 40 bytes, so the remainder by 40 is the place within one
        // record. The 8 bytes of its text handle are stepped over and the rest of the span is
        // still written.
        const size_t b = off + i;
        // Never write over the label text handles.
        if (b >= kLabelsAt && b < kLabelsAt + 40 * 40 && (b - kLabelsAt) % 40 >= kLabelTextAt &&
            (b - kLabelsAt) % 40 < kLabelTextAt + 8)
          continue;
        base[b] = payload[at + i];
      }
      at += len;
    }
  }

  // --- receiving ----------------------------------------------------------------
  void OnMachineDatagram(Machine& m, const uint8_t* data, size_t n, const sockaddr_in& from) {
    // An offline machine behaves as if switched off: it reads nothing, logs nothing and doesn't
    // take the sender as its host.
    if (!m.online) return;
    auto f = ReadFrame(data, n);
    if (!f) return LogDrop(from, -1, kNotAFrame);
    // Whoever sent the last readable frame gets the events from now on, also when its command is
    // refused below. It is set first because the answers go to this address.
    m.host = from;
    m.haveHost = true;
    if (f->kind == kCommand) {
      Log(m.cfg.ip, "CMD", f->code, f->payload);
      if (f->payload.size() != 32)
        return LogDrop(from, f->code, f->payload.size() < 32 ? "record too short" : "record too long");
      ApplyCommand(m, f->code, f->payload);
      // A machine passes the keyboard codes on, so the answers come from the keyboard's socket and
      // go to the keyboard's host, not to this sender.
      if (f->code >= 50 && f->code <= 62) KeyboardCommand(panelFd, f->code, f->payload);
    } else if (f->kind == kSection) {
      Log(m.cfg.ip, "SEC", f->code, f->payload);
      ApplySection(m, f->code, f->payload, from);
      // Section 14 is followed by effect reports, sent after the spans are in the state so that
      // they show the new values.
      if (f->code == 14) ReportEffects(m.state, EffectReporter(m));
    } else {
      LogDrop(from, f->code, "unknown frame kind");
    }
  }

  // A search reaches all machines through one socket, and each online one answers from its own.
  // The sender becomes their host, so heartbeats start to arrive after a search alone. It is also
  // kept as the target for "flood search".
  void OnSearchDatagram(const uint8_t* data, size_t n, const sockaddr_in& from) {
    auto f = ReadFrame(data, n);
    if (!f) return LogDrop(from, -1, kNotAFrame);
    if (f->kind != kCommand || f->code != 69) return LogDrop(from, f->code, "not a search on the broadcast address");
    Log("127.255.255.255", "CMD", f->code, f->payload);
    searchHost = from;
    haveSearchHost = true;
    for (auto& m : machines) {
      if (!m->online) continue;
      m->host = from;
      m->haveHost = true;
      answerDelayMs = int(cfg.latencyMs);
      Event(*m, kSearchAnswer, SearchRecord(*m));
      answerDelayMs = 0;
    }
  }

  // The keyboard codes 50..62, whether they come straight from the program or
  // through a machine, which passes them on to its control keyboard.
  void KeyboardCommand(int fd, uint16_t code, const Bytes& payload) {
    // Answers go back through the socket given, so a code that came in on the USB socket is
    // answered from there.
    for (auto [target, ok] : fwFaults.EraseResults(code)) PanelEvent(fd, kFwEraseResult, {target, ok});
    if (code == 59) PanelEvent(fd, kUsbFwEraseResult, {uint8_t(fwFaults.usbError)});
    if (code == 60)
      for (uint8_t d = 0; d < 3; ++d) PanelEvent(fd, kFwVersion, {d, 0, 1, 0x10, 0x01});
    if (code == 61) PanelEvent(fd, kDetectDone, {});
  }

  // Serves both keyboard sockets; the flag picks the one the answers leave from. The sender
  // becomes the keyboard host, without which PanelEvent sends nothing, so the program has to speak
  // first before key presses can reach it.
  void OnPanelDatagram(bool usb, const uint8_t* data, size_t n, const sockaddr_in& from) {
    auto f = ReadFrame(data, n);
    if (!f) return LogDrop(from, -1, kNotAFrame);
    panelHost = from;
    havePanelHost = true;
    const std::string target = cfg.panelIp;
    const int fd = usb ? usbFd : panelFd;
    switch (f->kind) {
      case kCommand:
        Log(target, "CMD", f->code, f->payload);
        KeyboardCommand(fd, f->code, f->payload);
        break;
      case kPanelCommand:
        Log(target, "PANEL", f->code, f->payload);
        break;
      case kUsbKeyboardCommand:
        Log(target, "USBKB", f->code, f->payload);
        if (f->code == 256 && !fwFaults.noAck) PanelEvent(fd, kUsbFwBlockAck, {uint8_t(fwFaults.usbError)});
        break;
      case kPresetIcon: {
        Bytes logged{uint8_t(f->arg)};  // the bank, then the picture
        logged.insert(logged.end(), f->payload.begin(), f->payload.end());
        Log(target, "ICON", f->code, logged);
        break;
      }
      case kFirmware:
        Log(target, "FW", f->code, f->payload);
        // The acknowledgement carries the low byte of the block's code. With the noAck fault set
        // none is sent, and the program sees the block go unanswered.
        if (!fwFaults.noAck) PanelEvent(fd, kFwBlockAck, {uint8_t(f->code), 1});
        break;
      case kPanelHello:
        // A hello is answered with the three keyboard ports, each reported as connected.
        for (uint8_t port = 0; port < 3; ++port) PanelEvent(fd, kPanelPort, {port, 1});
        break;
      case kValues:  // the program's answers to the keyboard's value requests: taken, nothing to do
        break;
      case kUsbOpen:
        // Just the USB socket answers, and for a single argument: 0xFA0A in the low 16 bits and
        // 0x4F79 in the high ones. The answer goes straight to the sender and repeats the
        // argument; another value gets no reply.
        if (usb && uint32_t(f->arg) == (0xFA0Au | 0x4F79u << 16))
          SendRaw(nullptr, usbFd, from, WriteFrame(kUsbOpenAnswer, 0, f->arg, nullptr, 0));
        break;
      default:
        LogDrop(from, f->code, "unknown frame kind");
        break;
    }
  }

  void OnVideoDatagram(Machine& m, const uint8_t* data, size_t n, const sockaddr_in& from) {
    if (!m.online) return;
    auto f = ReadFrame(data, n);
    if (!f) return LogDrop(from, -1, kNotAFrame);
    if (f->kind != kVideoConnect) return LogDrop(from, f->code, "unknown frame kind");
    Log(m.cfg.videoIp.empty() ? m.cfg.ip : m.cfg.videoIp, "VIDEO", f->code, f->payload);
    m.videoHost = from;
    m.haveVideoHost = true;
    Bytes one{1};
    SendRaw(&m, m.videoFd, from, WriteFrame(kEvent, kVideoLinkResult, 0, one.data(), 1));
    SendRaw(&m, m.videoFd, from, WriteFrame(kEvent, 3, 0, one.data(), 1));  // EVT_PREVIEW_STATE on
    // The channels are set before Connect starts the streaming, so the first pictures already
    // follow the present map. A further connect frame moves the streams to its sender.
    m.streamer.SetStreams(PreviewStreamsOf(m.state));
    m.streamer.Connect(m.videoFd, from);
  }

  // The loop thread: send what is due, work out how long to sleep, wait for datagrams, handle
  // them. The lock is held for the first two steps and again for the last, but not during poll, so
  // Control isn't kept waiting by an idle loop.
  void Run() {
    std::vector<uint8_t> buf(65536);
    while (running) {
      std::vector<pollfd> fds;
      // An upper limit of 200 ms, shortened below by the next heartbeat and the first pending
      // datagram.
      int timeout = 200;
      {
        std::lock_guard<std::mutex> lock(mu);
        const auto now = Clock::now();
        for (auto& m : machines) {
          // The next time is counted from now, not from the time missed, so after a long pause one
          // heartbeat goes out and not a burst. It also moves on while heartbeats are off; turning
          // them on again doesn't release old ones.
          if (now >= m->nextHeartbeat) {
            if (m->heartbeats) Event(*m, kHeartbeat, HeartbeatRecord(*m));
            m->nextHeartbeat = now + std::chrono::milliseconds(cfg.heartbeatMs);
          }
          // The cast cuts off part of a millisecond: 4.7 ms left becomes 4. Adding 1 makes the
          // loop wake just after the time instead of shortly before it, with nothing to do.
          timeout = std::min<int>(timeout, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  m->nextHeartbeat - now).count()) + 1);
        }
        while (!pending.empty() && pending.front().due <= now) {
          Pending& pd = pending.front();
          // Sent directly and not through SendRaw, which would hold the datagram back a second
          // time.
          sendto(pd.fd, pd.bytes.data(), pd.bytes.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&pd.to),
                 sizeof pd.to);
          pending.pop_front();
        }
        if (!pending.empty())
          timeout = std::min<int>(timeout, int(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  pending.front().due - now).count()) + 1);
        // Places 0 to 3 are the pipe, the search socket and the two keyboard sockets. From 4 on
        // each machine has two, its own and the video board's. The dispatch below counts on this
        // order.
        fds.push_back({wake[0], POLLIN, 0});
        fds.push_back({searchFd, POLLIN, 0});
        fds.push_back({panelFd, POLLIN, 0});
        fds.push_back({usbFd, POLLIN, 0});
        for (auto& m : machines) {
          fds.push_back({m->fd, POLLIN, 0});
          fds.push_back({m->videoFd, POLLIN, 0});
        }
      }
      // A timeout or an interrupted wait goes back to the top, where heartbeats and pending
      // datagrams are looked at again.
      if (poll(fds.data(), fds.size(), std::max(timeout, 1)) <= 0) continue;
      std::lock_guard<std::mutex> lock(mu);
      if (fds[0].revents) {
        char tmp[64];
        // The pipe is emptied, or it would stay readable and poll would return at once each time.
        // It is non-blocking, so the read fails when nothing is left and the loop ends.
        while (read(wake[0], tmp, sizeof tmp) > 0) {
        }
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        if (!(fds[i].revents & POLLIN)) continue;
        // At most 512 datagrams are taken from one socket per round, so a busy one can't keep the
        // others and the heartbeats waiting. What remains is read in the next round.
        for (int k = 0; k < 512; ++k) {
          sockaddr_in from{};
          socklen_t len = sizeof from;
          ssize_t n = recvfrom(fds[i].fd, buf.data(), buf.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
          if (n < 0) break;
          if (i == 1) {
            OnSearchDatagram(buf.data(), size_t(n), from);
          } else if (i == 2 || i == 3) {
            OnPanelDatagram(i == 3, buf.data(), size_t(n), from);
          } else {
            // Place 7 gives (7 - 4) / 2 = 1, and 3 is odd: the video socket of machine 1. The list
            // of machines changes only in Start, while this thread is stopped, so the places still
            // fit after the wait.
            Machine& m = *machines[(i - 4) / 2];
            if ((i - 4) % 2 == 0)
              OnMachineDatagram(m, buf.data(), size_t(n), from);
            else
              OnVideoDatagram(m, buf.data(), size_t(n), from);
          }
        }
      }
    }
  }

  // Null when no machine has that address; the text has to match the configured one exactly.
  Machine* FindMachine(const std::string& ip) {
    for (auto& m : machines)
      if (m->cfg.ip == ip) return m.get();
    return nullptr;
  }

  std::string Control(const std::string& line);
  std::string Flood(std::istringstream& in);
  // preview IP on|off (the board reports preview on or off and streams or stops);
  // stream IP CHANNEL on|off (one channel's stream); on INPUT: that input's picture.
  std::string PreviewControl(const std::string& cmd, const std::string& ip, std::istringstream& in) {
    // The streamer is switched even when no program has connected yet; the choice then applies
    // once one does.
    Machine* m = FindMachine(ip);
    if (!m) return "error: no machine " + ip;
    int channel = -1;
    if (cmd == "stream" && (!(in >> channel) || channel < 0 || channel >= kPreviewChannels)) return "error: channel";
    std::string onOff;
    in >> onOff;
    if (onOff != "on" && onOff != "off") return "error: on|off";
    const bool on = onOff == "on";
    if (cmd == "stream") {
      int input = 0;
      // An input number is optional after "on". Without one the channel's earlier source, the map
      // or a fixed input, stays as it was.
      if (on && in >> input) m->streamer.SetChannelInput(channel, input);
      m->streamer.SetChannelEnabled(channel, on);
      return "ok";
    }
    m->streamer.SetEnabled(on);
    if (m->haveVideoHost) {
      const uint8_t v = on ? 1 : 0;
      // The same state event that OnVideoDatagram sends at connect, here with 1 for on and 0 for
      // off.
      SendRaw(m, m->videoFd, m->videoHost, WriteFrame(kEvent, 3, 0, &v, 1));
    }
    return "ok";
  }

  // Asks the flood thread to end, waits for it and clears the flag again; a flag left set would
  // end the next flood before its first datagram.
  void StopFlood() {
    floodStop = true;
    if (flood.joinable()) flood.join();
    floodStop = false;
  }
};

Simulator::Simulator(Config config) : impl_(std::make_unique<Impl>()) { impl_->cfg = std::move(config); }

Simulator::~Simulator() { Stop(); }

// Begins from a clean slate each time, so it may be called again with a simulator running. The
// keyboard takes the ports basePort + 1 and + 2 on its address, a video board + 3 on its own;
// machines and searches use basePort itself.
bool Simulator::Start(std::string* error) {
  Stop();
  Impl& s = *impl_;
  s.Close();
  s.machines.clear();
  const uint16_t base = s.cfg.basePort;
  auto fail = [&](const std::string& why) {
    // OpenUdp may have written a fuller message with address and port; the short reason is used
    // only when there is none.
    if (error && error->empty()) *error = why;
    s.Close();
    return false;
  };
  if (pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) return fail("pipe");
  for (const MachineConfig& mc : s.cfg.machines) {
    auto m = std::make_unique<Machine>();
    m->cfg = mc;
    s.InitState(*m);
    m->fd = OpenUdp(mc.ip, base, false, error);
    if (m->fd < 0) return fail("bind");
    if (!mc.noVideoBoard) {
      m->videoFd = OpenUdp(mc.videoIp.empty() ? mc.ip : mc.videoIp, uint16_t(base + 3), false, error);
      if (m->videoFd < 0) return fail("bind");
      m->board = std::make_unique<zeb::sim::VideoBoardServer>([&s](const std::string& l) { if (s.log) std::fprintf(s.log, "%s\n", l.c_str()), std::fflush(s.log); });
      // Failure here is accepted: the machine then runs on without its TCP board, while a UDP
      // socket that can't be bound stops the whole start.
      if (!m->board->Start(mc.videoIp.empty() ? mc.ip : mc.videoIp)) m->board.reset();  // port taken: no TCP board
    }
    s.machines.push_back(std::move(m));
  }
  // Searches arrive on the loopback broadcast address.
  s.searchFd = OpenUdp("127.255.255.255", base, true, error);
  // The search socket above is opened with address reuse, the two keyboard sockets without.
  s.panelFd = OpenUdp(s.cfg.panelIp, uint16_t(base + 1), false, error);
  s.usbFd = OpenUdp(s.cfg.panelIp, uint16_t(base + 2), false, error);
  if (s.searchFd < 0 || s.panelFd < 0 || s.usbFd < 0) return fail("bind");
  if (!s.cfg.logPath.empty()) {
    s.log = std::fopen(s.cfg.logPath.c_str(), "a");
    if (!s.log) return fail("cannot open log " + s.cfg.logPath);
  }
  s.running = true;
  // Started last, when the sockets, the machines and the log are in place, because the thread uses
  // them from its first pass.
  s.loop = std::thread([&s] { s.Run(); });
  return true;
}

// The order matters: the flood thread first, as it sends on floodFd, then the loop, then the
// sockets of both. Without a start there are no threads to join and nothing to close.
void Simulator::Stop() {
  Impl& s = *impl_;
  s.StopFlood();
  if (s.loop.joinable()) {
    // Cleared before the pipe is written, so the loop finds it false when it wakes and doesn't
    // sleep through another timeout.
    s.running = false;
    char c = 1;
    (void)!write(s.wake[1], &c, 1);
    s.loop.join();
  }
  s.Close();
}

std::string Simulator::Control(const std::string& line) {
  {  // these wait for the flood thread, which needs no lock: never under the lock
    std::istringstream in(line);
    std::string a, b;
    in >> a >> b;
    if (a == "flood" && (b == "wait" || b == "stop")) {
      // "stop" raises the flag and then waits like "wait" does. Either one joins the thread, which
      // has to happen before another heartbeat flood can start.
      if (b == "stop") impl_->floodStop = true;
      if (impl_->flood.joinable()) impl_->flood.join();
      impl_->floodStop = false;
      return "ok";
    }
  }
  // One command runs as a whole between two steps of the loop, so a test sees its effect complete
  // when the answer returns.
  std::lock_guard<std::mutex> lock(impl_->mu);
  std::string r = impl_->Control(line);
  char c = 1;
  // A command may have changed something that the loop's timeout depends on, so it is woken.
  // Before Start the pipe doesn't exist and is left alone.
  if (impl_->wake[1] >= 0) (void)!write(impl_->wake[1], &c, 1);
  return r;
}

// The control language, one command a line:
//   press K...            control keyboard keys 0..176 go down (EVT_PANEL_KEYS)
//   release K...          ... go up
//   usbpress K... / usbrelease K...   USB keyboard keys 0..78 (EVT_USB_KEYS)
//   tbar POS [RESET]      T-bar position 0..100 (EVT_TBAR)
//   port P 0|1            keyboard port 0..2 disconnected/connected (EVT_PANEL_PORT)
//   heartbeat IP|all on|off
//   drop IP N             drop the machine's next N datagrams
//   delay IP MS           delay the machine's datagrams by MS (0 = off)
//   offline IP / online IP
//   send IP|panel|usb|video:IP ID HEX [INDEX]   send any event record
//   capture IP MS|hold    answer effect picture captures after MS ms, or hold them (effect_controls.h)
//   raw IP HEX            send raw bytes from the machine to its host
//   signal IP N 0|1       input N loses / gets its signal (EVT_INPUT_CHANGED, heartbeat flags)
//   preview IP on|off     the video board reports preview on/off and streams or stops
//   stream IP CH on|off   one preview channel's stream on or off
//   status hold|release IP|all   hold back / let go the machine's status reports
//   stream IP CH on N     channel CH streams input N's picture (the bus channels 8 and 17
//                         play the first and second input with a signal by default)
//   flood search COUNT / flood heartbeat MACHINES PER-SECOND SECONDS / flood wait / flood stop
//                         many machines on 127.1.x.y (Flood, below)
std::string Simulator::Impl::Control(const std::string& line) {
  // An empty line is accepted. Commands that need no machine address come first; after them the
  // next word is read as the address and each group of commands looks up its machine.
  std::istringstream in(line);
  std::string cmd;
  if (!(in >> cmd)) return "ok";
  auto keys = [&](uint8_t* map, int count, bool down) -> std::string {
    int k;
    bool any = false;
    while (in >> k) {
      if (k < 0 || k >= count) return "error: key out of range";
      // Key 10 is bit 2 of byte 1. The map lasts from one command to the next, so "press 3"
      // followed by "press 4" reports both keys down.
      if (down) map[k / 8] |= uint8_t(1 << (k % 8));
      else map[k / 8] &= uint8_t(~(1 << (k % 8)));
      any = true;
    }
    return any ? "" : "error: no keys";
  };
  if (cmd == "press" || cmd == "release") {
    std::string e = keys(panelKeys, 177, cmd == "press");
    if (!e.empty()) return e;
    // The event carries the whole map and not the change, so the program has to compare it with
    // the last one to find the key that moved.
    PanelEvent(panelFd, kPanelKeys, Bytes(panelKeys, panelKeys + 23));
    return "ok";
  }
  if (cmd == "usbpress" || cmd == "usbrelease") {
    std::string e = keys(usbKeys, 79, cmd == "usbpress");
    if (!e.empty()) return e;
    PanelEvent(usbFd, kUsbKeys, Bytes(usbKeys, usbKeys + 10));
    return "ok";
  }
  if (cmd == "tbar") {
    // The reset value may be left out and is then 0; a missing position stays -1 and is refused.
    int pos = -1, reset = 0;
    in >> pos;
    in >> reset;
    if (pos < 0 || pos > 100) return "error: position 0..100";
    PanelEvent(panelFd, kTbar, {uint8_t(pos), uint8_t(reset)});
    return "ok";
  }
  if (cmd == "port") {
    int port = -1, on = -1;
    in >> port >> on;
    if (port < 0 || port > 2 || (on != 0 && on != 1)) return "error: port 0..2 0|1";
    PanelEvent(panelFd, kPanelPort, {uint8_t(port), uint8_t(on)});
    return "ok";
  }
  if (cmd == "flood") return Flood(in);
  if (cmd == "fwfault") return fwFaults.Parse(in);
  if (cmd == "status") {
    std::vector<std::string> ips;
    for (auto& m : machines) ips.push_back(m->cfg.ip);
    // Reports that are let go are sent through Event again, for the machine found by its address.
    return statusHold.Parse(in, ips, [&](const std::string& ip, const Bytes& r) { Event(*FindMachine(ip), kStatus, r); });
  }
  std::string ip;
  in >> ip;
  if (cmd == "heartbeat") {
    std::string v;
    in >> v;
    if (v != "on" && v != "off") return "error: on|off";
    for (auto& m : machines)
      if (ip == "all" || m->cfg.ip == ip) m->heartbeats = v == "on";
    return "ok";
  }
  if (cmd == "send") {
    int id = -1;
    std::string hex;
    int index = 0;
    in >> id >> hex;
    in >> index;
    Bytes rec;
    // A lone "-" stands for an empty record, since a missing word couldn't be told from a
    // forgotten one.
    if (id < 0 || id > 65535 || !ParseHex(hex == "-" ? "" : hex, &rec)) return "error: send TARGET ID HEX [INDEX]";
    Bytes frame = WriteFrame(kEvent, uint16_t(id), index, rec.data(), rec.size());
    if (ip == "panel" || ip == "usb") {
      if (!havePanelHost) return "error: no keyboard host yet";
      SendRaw(nullptr, ip == "panel" ? panelFd : usbFd, panelHost, frame);
      return "ok";
    }
    if (ip.rfind("video:", 0) == 0) {
      Machine* m = FindMachine(ip.substr(6));
      if (!m || !m->haveVideoHost) return "error: no video link";
      SendRaw(m, m->videoFd, m->videoHost, frame);
      return "ok";
    }
    Machine* m = FindMachine(ip);
    if (!m) return "error: no machine " + ip;
    if (!m->haveHost) return "error: no host yet";
    // Sent through SendRaw and not Event, so the machine's drop and delay apply, but a status
    // record sent by hand isn't held back.
    SendRaw(m, m->fd, m->host, frame);
    return "ok";
  }
  if (cmd == "preview" || cmd == "stream") return PreviewControl(cmd, ip, in);
  if (IsInputControl(cmd)) {
    Machine* im = FindMachine(ip);
    if (!im) return "error: no machine " + ip;
    const std::string answer =
        InputControl(cmd, in, im->state, im->linkTable, [&](uint16_t id, const Bytes& r) { Event(*im, id, r); });
    im->streamer.SetStreams(PreviewStreamsOf(im->state));  // a signal may have come or gone
    return answer;
  }
  if (IsOutputControl(cmd)) {
    Machine* om = FindMachine(ip);
    if (!om) return "error: no machine " + ip;
    return OutputControl(cmd, in, om->state, {[&](uint16_t id, const Bytes& r, int32_t i) { Event(*om, id, r, i); },
                                              [&] { Event(*om, kStatus, StatusRecord(*om)); }});
  }
  if (IsEffectControl(cmd)) {
    Machine* em = FindMachine(ip);
    if (!em) return "error: no machine " + ip;
    return EffectControl(cmd, in, em->effect);
  }
  if (IsBackgroundControl(cmd)) {
    Machine* bm = FindMachine(ip);
    if (!bm) return "error: no machine " + ip;
    return BackgroundControl(cmd, in, bm->state, [&](uint16_t id, const Bytes& r) { Event(*bm, id, r); });
  }
  if (IsLayerControl(cmd)) {
    Machine* lm = FindMachine(ip);
    if (!lm) return "error: no machine " + ip;
    return LayerControl(cmd, in, lm->state, {[&](uint16_t id, const Bytes& r) { Event(*lm, id, r); },
                                             [&] { Event(*lm, kStatus, StatusRecord(*lm)); }});
  }
  if (cmd != "drop" && cmd != "delay" && cmd != "offline" && cmd != "online" && cmd != "raw" && cmd != "signal")
    return "error: unknown command " + cmd;
  Machine* m = FindMachine(ip);
  if (!m) return "error: no machine " + ip;
  if (cmd == "drop" || cmd == "delay") {
    // A missing number stays -1 and is refused. Zero is valid and turns the fault off.
    int n = -1;
    in >> n;
    if (n < 0) return "error: count";
    (cmd == "drop" ? m->dropCount : m->delayMs) = n;
    return "ok";
  }
  if (cmd == "offline" || cmd == "online") {
    // Just the flag changes: the sockets stay open, and the machine keeps its state and host for
    // when it is online again.
    m->online = cmd == "online";
    return "ok";
  }
  if (cmd == "signal") {
    int n = -1, on = -1;
    in >> n >> on;
    // The range is tested before the record is looked at, and an input without a board can't be
    // given a signal.
    if (n < 0 || n >= 40 || (on != 0 && on != 1) || !m->state.inputs[n].IsPresent()) return "error: signal IP INPUT 0|1";
    InputRecord& r = m->state.inputs[n];
    r.IPBOARDCAPHACTSTD = on ? 1920 : 0;
    r.IPBOARDCAPVACTSTD = on ? 1080 : 0;
    // A crop never reported (an input made with 0 x 0) becomes the whole picture.
    if (on && (r.IPBOARDCAPHACT == 0 || r.IPBOARDCAPVACT == 0)) SetReportedInputValues(r, 1920, 1080);
    Event(*m, kInputChanged, Raw(r));
    // A signal decides whether an input may stream and which ones the two bus channels show, so
    // the choice is made again.
    m->streamer.SetStreams(PreviewStreamsOf(m->state));
    return "ok";
  }
  // raw IP HEX
  std::string rest, hex;
  while (in >> rest) hex += rest;
  Bytes bytes;
  if (!ParseHex(hex, &bytes)) return "error: hex";
  if (!m->haveHost) return "error: no host yet";
  // No frame header is added, so a test can send broken datagrams to the program. Drop, delay and
  // offline still apply.
  SendRaw(m, m->fd, m->host, bytes);
  return "ok";
}

// flood search COUNT: COUNT search answers with new MACs, to the sender of
// the last search, at once.
// flood heartbeat MACHINES PER-SECOND SECONDS: heartbeats from flood
// machines 0..MACHINES-1 by turns, paced, to where the machines send (the
// program's address), on a thread of their own; "flood wait" / "flood stop".
std::string Simulator::Impl::Flood(std::istringstream& in) {
  std::string what;
  in >> what;
  if (what != "search" && what != "heartbeat") return "error: flood search|heartbeat|wait|stop";
  if (floodFd < 0) {
    std::string err;
    const in_addr first = FloodAddress(0);
    char ip[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &first, ip, sizeof ip);
    floodFd = OpenUdp(ip, cfg.basePort, false, &err);
    if (floodFd < 0) return "error: " + err;
    const int flags = fcntl(floodFd, F_GETFL);
    fcntl(floodFd, F_SETFL, flags & ~O_NONBLOCK);  // a full send buffer paces the flood
  }
  if (what == "search") {
    long count = -1;
    in >> count;
    if (count < 1 || count > kMaxFloodSearch) return "error: flood search 1.." + std::to_string(kMaxFloodSearch);
    if (!haveSearchHost) return "error: no search yet";
    std::vector<in_addr> sources;
    std::vector<Bytes> frames;
    for (int k = 0; k < count; ++k) {
      Bytes r(22, 0);  // MAC, then no video board
      r[0] = 0x02, r[1] = 0x5F, r[3] = uint8_t(k >> 16), r[4] = uint8_t(k >> 8), r[5] = uint8_t(k);
      sources.push_back(FloodAddress(k));
      frames.push_back(WriteFrame(kEvent, kSearchAnswer, 0, r.data(), r.size()));
    }
    const int sent = SendFrom(floodFd, searchHost, sources, frames);
    return sent == count ? "ok" : "error: sent " + std::to_string(sent) + " of " + std::to_string(count);
  }
  long machinesN = -1, rate = -1, seconds = -1;
  in >> machinesN >> rate >> seconds;
  if (machinesN < 1 || machinesN > kMaxFloodMachines || rate < 1 || rate > kMaxFloodRate || seconds < 1 ||
      seconds > kMaxFloodSeconds)
    return "error: flood heartbeat 1.." + std::to_string(kMaxFloodMachines) + " 1.." + std::to_string(kMaxFloodRate) +
           " 1.." + std::to_string(kMaxFloodSeconds);
  sockaddr_in to{};
  bool haveTo = false;
  // The first machine that has a host gives the target, otherwise the sender of the last search.
  // One of them must exist, so the program has to make contact before a flood.
  for (auto& m : machines)
    if (m->haveHost) {
      to = m->host;
      haveTo = true;
      break;
    }
  if (!haveTo && haveSearchHost) to = searchHost, haveTo = true;
  if (!haveTo) return "error: no program address yet";
  // A thread that has finished counts as running until it is joined, so "flood wait" or "flood
  // stop" must come between two heartbeat floods.
  if (flood.joinable()) return "error: a flood is running";
  floodSent = 0;
  // The target and the numbers are copied into the thread, which takes no lock. From Impl it uses
  // the socket and the two atomics, so Close must wait until it is joined.
  flood = std::thread([this, to, machinesN, rate, seconds] {
    Bytes beat(32, 0);
    const Bytes frame = WriteFrame(kEvent, kHeartbeat, 0, beat.data(), beat.size());
    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(seconds);
    int64_t sent = 0;
    int next = 0;
    std::vector<in_addr> sources;
    std::vector<Bytes> frames;
    while (!floodStop && Clock::now() < end) {
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      // How many should have left by now, up to the total. At 2000 a second, 500 are due after
      // 0.25 s; with 480 sent this pass sends 20. Working from the start time lets a late pass
      // catch up instead of lowering the rate.
      const int64_t due = std::min<int64_t>(int64_t(elapsed * double(rate)), rate * seconds);
      sources.clear();
      frames.clear();
      for (int64_t i = sent; i < due && frames.size() < 4096; ++i) {
        sources.push_back(FloodAddress(next));
        frames.push_back(frame);
        // Machines take turns: with three of them the order is 0, 1, 2, 0. The place is kept
        // between passes, so a short pass doesn't favour the first ones.
        next = (next + 1) % int(machinesN);
      }
      if (!frames.empty()) {
        const int k = SendFrom(floodFd, to, sources, frames);
        sent += k;
        if (k < int(frames.size())) break;  // the socket refused: logged once by SendFrom
      }
      floodSent = sent;
      // A full pass of 4096 means the flood is behind, so it goes on without a rest; otherwise a
      // short sleep lets the next few fall due.
      if (frames.size() < 4096) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    SimLog("flood sent %lld heartbeats from %ld machines", static_cast<long long>(sent), machinesN);
  });
  return "ok";
}

}  // namespace zeb::sim
