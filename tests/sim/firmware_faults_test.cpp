/*
 * Drives one FirmwareFaults object through control lines and checks what it then reports. Parse
 * stores a fault and replies, while EraseResults turns a command code into pairs of target and
 * result, 1 for success and 0 for failure. Faults stay set between lines, so the order of the
 * cases matters.
 */
#include "sim/firmware_faults.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Results = std::vector<std::pair<uint8_t, uint8_t>>;

TEST(SimFirmwareFaults, EraseResultsAndFaultsByControlLine) {
  zeb::sim::FirmwareFaults f;
  EXPECT_EQ(f.EraseResults(57), (Results{{0, 1}, {1, 1}}));  // one OLED erase answers for both displays
  EXPECT_EQ(f.EraseResults(58), (Results{{2, 1}}));
  EXPECT_TRUE(f.EraseResults(59).empty());

  struct Case {
    const char* line;
    const char* reply;
  } cases[] = {{"erasefail 1", "ok"}, {"erasefail 3", "error: fwfault erasefail 0..2"}, {"usberror 7", "ok"},
               {"usberror 0", "error: fwfault usberror 1..255"}, {"noack", "ok"}, {"bogus", "error: fwfault none|noack|usberror N|erasefail T"}};
  for (const auto& c : cases) {
    std::istringstream in(c.line);
    EXPECT_EQ(f.Parse(in), c.reply) << c.line;
  }
  // The refused "erasefail 3" left target 1 failing.
  EXPECT_EQ(f.EraseResults(57), (Results{{0, 1}, {1, 0}}));
  EXPECT_EQ(f.usbError, 7);
  EXPECT_TRUE(f.noAck);
  std::istringstream none("none");
  EXPECT_EQ(f.Parse(none), "ok");
  EXPECT_FALSE(f.noAck);
  EXPECT_EQ(f.EraseResults(57), (Results{{0, 1}, {1, 1}}));
}

}  // namespace
