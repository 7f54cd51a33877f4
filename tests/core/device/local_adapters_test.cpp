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
  EXPECT_EQ(adapters.size() + 1, addresses.size());
  auto lo = std::find_if(adapters.begin(), adapters.end(), [](const LocalAdapter& a) { return a.address == "127.0.0.1"; });
  ASSERT_NE(lo, adapters.end());
  EXPECT_EQ(lo->mask, "255.0.0.0");
}
