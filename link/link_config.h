// Where the link finds its peers, and its counters. The ports and the keyboard
// address are fixed in a real installation; tests and the simulator move them
// so that several runs can share one computer.
#pragma once

#include <cstdint>
#include <string>

namespace zeb::link {

// UDP ports, all relative to one base port (environment variable
// ZEB_LINK_PORT, default 47800):
//   base + 0  machines (each on its own IPv4 address; searches are broadcast)
//   base + 1  control keyboard and its OLED displays
//   base + 2  79-key USB keyboard
//   base + 3  IP video board
constexpr uint16_t kDefaultBasePort = 47800;
constexpr uint16_t kMachinePortOffset = 0;
constexpr uint16_t kPanelPortOffset = 1;
constexpr uint16_t kUsbKeyboardPortOffset = 2;
constexpr uint16_t kVideoBoardPortOffset = 3;

// Base port in use: the one set with SetBasePort, else ZEB_LINK_PORT, else the
// default. Read by LinkStart.
uint16_t BasePort();
void SetBasePort(uint16_t base);  // 0 = back to the environment/default

// IPv4 text of the control keyboard and the USB keyboard (environment variable
// ZEB_LINK_PANEL_IP, default 127.0.0.1).
std::string PanelIp();
void SetPanelIp(const std::string& ip);  // empty = back to the environment/default

// Test seam: with the environment variable ZEB_LINK_LOOPBACK_ONLY=1 at
// LinkStart, the link binds its sockets to loopback addresses and sends to
// loopback addresses (127.0.0.0/8) only; anything else is refused like an
// invalid address.

// Who may send what (datagrams from anyone else are dropped, counted and
// logged): keyboard events (5, 6, 7, 44, 50..55, 57, 58) and the USB
// keyboard's answer only from the keyboard endpoints (PanelIp() at base + 1
// and base + 2); preview packets (2) and the video link's result (4) only from
// a video board the link connected (its address at base + 3); a search answer
// (0) from any machine port (base + 0) within 10 s of a broadcast search, which
// makes that machine known; every other event only from a known machine: one
// that answered a search or that the program sent to (its address at base + 0).

// Counters of the receive side since LinkStart (or ResetStats).
struct Stats {
  uint64_t received = 0;        // datagrams read
  uint64_t delivered = 0;       // events handed to a callback
  uint64_t dropped = 0;         // all dropped datagrams
  uint64_t droppedMagic = 0;    // too short for a header, wrong magic or version
  uint64_t droppedUnknown = 0;  // unknown frame kind or event id
  uint64_t droppedShort = 0;    // shorter than the event's record
  uint64_t droppedLong = 0;     // longer than the event's record
  uint64_t droppedNotKeyboard = 0;    // keyboard event or USB answer from elsewhere than a keyboard endpoint
  uint64_t droppedUnknownSender = 0;  // machine or video event from a sender the link does not know
  uint64_t droppedUnasked = 0;        // search answer from an unknown machine with no search under way
  uint64_t unregistered = 0;    // valid, but no callback registered for the id
};
Stats GetStats();
void ResetStats();

}  // namespace zeb::link
