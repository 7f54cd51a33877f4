#include "core/panel/take.h"

#include <cmath>

#include "core/device/command_codes.h"
#include "core/system_context.h"

namespace zeb {

std::uint8_t TransitionTenths(float seconds) {
  const double tenths = std::round(static_cast<double>(seconds) * 10.0);
  return tenths <= 0 ? 0 : tenths >= 255 ? 255 : static_cast<std::uint8_t>(tenths);
}

SendResult SendTake(TakeMode mode, std::uint8_t value, TakeFlags flags) {
  CSystemContext& c = GetSystemContext();
  const bool context = flags == TakeFlags::FromContext;
  const std::uint8_t d[32] = {static_cast<std::uint8_t>(mode), value,
                              std::uint8_t(context && c.mainTakeFlag == 1 ? 1 : 0),
                              std::uint8_t(context && c.auxTakeFlag == 2 ? 1 : 0)};
  return c.SendCommand(CMD_TAKE, d);
}

}  // namespace zeb
