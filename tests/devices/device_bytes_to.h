#pragma once
// Points the link port's device sending at a function of the test for the
// object's lifetime; the other link operations stay as they are.
#include <cstdint>
#include <functional>
#include <utility>

#include "core/device/link_port.h"

namespace zeb::test {

class DeviceBytesTo {
 public:
  using Fn = std::function<void(const std::uint8_t* data, std::uint32_t length, const char* ip)>;

  explicit DeviceBytesTo(Fn fn) : saved_(ActiveLinkPort().sendToDevice) {
    Target() = std::move(fn);
    ActiveLinkPort().sendToDevice = [](const std::uint8_t* data, std::uint32_t length, const char* ip) {
      Target()(data, length, ip);
    };
  }
  ~DeviceBytesTo() {
    ActiveLinkPort().sendToDevice = saved_;
    Target() = nullptr;
  }
  DeviceBytesTo(const DeviceBytesTo&) = delete;
  DeviceBytesTo& operator=(const DeviceBytesTo&) = delete;

 private:
  static Fn& Target() {
    static Fn fn;
    return fn;
  }
  void (*saved_)(const std::uint8_t*, std::uint32_t, const char*);
};

}  // namespace zeb::test
