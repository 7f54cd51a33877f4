/*
 * Drives one hold object through refused lines, a hold on two machines and their release one after
 * the other. Parse takes the control lines and hands released reports to a callback that lists
 * them; Keep answers true when it has taken a report and false when the report should pass. The
 * steps share that state, so their order matters.
 */
#include "sim/status_hold.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using zeb::sim::StatusHold;
using Sent = std::vector<std::pair<std::string, StatusHold::Bytes>>;

// Held reports go out in their order, only the released machine's, and a
// released machine's reports pass again; bad lines change nothing.
TEST(SimStatusHold, HeldReportsGoOutInOrderWhenReleased) {
  StatusHold hold;
  const std::vector<std::string> ips = {"127.0.0.3", "127.0.0.4"};
  Sent sent;
  auto control = [&](const char* line) {
    std::istringstream in(line);
    return hold.Parse(in, ips, [&](const std::string& ip, const StatusHold::Bytes& r) { sent.push_back({ip, r}); });
  };
  struct Case {
    const char* line;
    const char* reply;
  } refused[] = {{"hold", "error: status hold|release IP|all"},
                 {"keep all", "error: status hold|release IP|all"},
                 {"hold 127.0.0.9", "error: no machine 127.0.0.9"}};
  for (const Case& c : refused) EXPECT_EQ(control(c.line), c.reply) << c.line;
  EXPECT_FALSE(hold.Keep("127.0.0.3", {1}));

  ASSERT_EQ(control("hold all"), "ok");
  EXPECT_TRUE(hold.Keep("127.0.0.3", {1}));
  EXPECT_TRUE(hold.Keep("127.0.0.4", {9}));
  EXPECT_TRUE(hold.Keep("127.0.0.3", {2}));
  EXPECT_FALSE(hold.Keep("127.0.0.5", {7})) << "not a held machine";

  ASSERT_EQ(control("release 127.0.0.3"), "ok");
  EXPECT_EQ(sent, (Sent{{"127.0.0.3", {1}}, {"127.0.0.3", {2}}}));
  EXPECT_FALSE(hold.Keep("127.0.0.3", {3}));
  EXPECT_TRUE(hold.Keep("127.0.0.4", {10}));

  sent.clear();
  ASSERT_EQ(control("release all"), "ok");
  EXPECT_EQ(sent, (Sent{{"127.0.0.4", {9}}, {"127.0.0.4", {10}}}));
  sent.clear();
  ASSERT_EQ(control("release all"), "ok");
  EXPECT_TRUE(sent.empty()) << "nothing is sent twice";
}

}  // namespace
