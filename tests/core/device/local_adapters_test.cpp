/*
 * Checks the listing of the host's own addresses and adapters, and the reading of a gateway out of
 * route table text. The listing calls run against the real host, so only the loopback entry and
 * relations between the two lists are asserted. The gateway cases feed fixed text and need no
 * network.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/device/local_adapters.h"

TEST(LocalAdapters, LoopbackIsListedOnceAndTheListIsAppended) {
  std::vector<std::string> addresses = {"kept"};
  ListLocalAddresses(addresses);
  ASSERT_FALSE(addresses.empty());
  EXPECT_EQ(addresses.front(), "kept");
  EXPECT_EQ(std::count(addresses.begin(), addresses.end(), "127.0.0.1"), 1);
  for (const std::string& a : addresses) EXPECT_NE(a.rfind("0.", 0), 0u) << a;

  std::vector<LocalAdapter> adapters;
  ListLocalAdapters(adapters);
  // The extra one is "kept", so both functions have to report the same number of addresses.
  EXPECT_EQ(adapters.size() + 1, addresses.size());
  auto lo = std::find_if(adapters.begin(), adapters.end(), [](const LocalAdapter& a) { return a.address == "127.0.0.1"; });
  ASSERT_NE(lo, adapters.end());
  EXPECT_EQ(lo->mask, "255.0.0.0");
}

TEST(LocalAdapters, GatewayIsReadFromTheRouteTableAndMalformedLinesAreSkipped) {
  const std::string header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
  // A gateway is eight hex digits, lowest byte first: 010200C0 is read from the end as C0, 00, 02,
  // 01, giving 192.0.2.1. A malformed line is passed over and the next one still counts.
  const struct {
    const char* name;
    std::string table;
    const char* iface;
    const char* gateway;
  } cases[] = {
      {"default route", header + "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "eth0", "192.0.2.1"},
      {"not the default route", header + "eth0\t000200C0\t00000000\t0001\t0\n", "eth0", ""},
      {"another interface", header + "eth1\t00000000\t010200C0\t0003\n", "eth0", ""},
      {"gateway not hex, then a good line",
       header + "eth0\t00000000\tZZZZZZZZ\t0003\neth0\t00000000\t0101A8C0\t0003\n", "eth0", "192.168.1.1"},
      {"gateway too long", header + "eth0\t00000000\t1234567890ABCDEF1234\t0003\n", "eth0", ""},
      {"gateway with a sign", header + "eth0\t00000000\t-1234567\t0003\n", "eth0", ""},
      {"gateway missing", header + "eth0\t00000000\n", "eth0", ""},
      {"no line end at the end", header + "eth0 00000000 0100007F", "eth0", "127.0.0.1"},
      {"empty and blank lines", header + "\n   \n\t\neth0\t00000000\t0100007F\n", "eth0", "127.0.0.1"},
      {"header only", header, "eth0", ""},
      {"nothing", "", "eth0", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GatewayFromRouteTable(c.table, c.iface), c.gateway) << c.name;
}
