#pragma once
// One key of a hardware keyboard: lamps, pressed flag and lamp mode.
#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
struct KeyRecord {
  uint8_t lampA{};    // 0 off, 1 on, 2 state 2
  uint8_t lampB{};    // 0 off, 1 on, 2 state 2
  uint8_t pressed{};
  uint8_t reserved3{};
  uint8_t mode{};     // 0 normal; 3, 4, 5 special modes
  uint8_t changed{};  // lamps must be sent
};
#pragma pack(pop)

static_assert(sizeof(KeyRecord) == 6);
static_assert(offsetof(KeyRecord, lampA) == 0);
static_assert(offsetof(KeyRecord, lampB) == 1);
static_assert(offsetof(KeyRecord, pressed) == 2);
static_assert(offsetof(KeyRecord, reserved3) == 3);
static_assert(offsetof(KeyRecord, mode) == 4);
static_assert(offsetof(KeyRecord, changed) == 5);
