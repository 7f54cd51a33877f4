#pragma once
// The PC's local network adapters with an IPv4 address.
#include <string>
#include <string_view>
#include <vector>

struct LocalAdapter {
  std::string name;     // interface name
  std::string address;  // its first IPv4 address
  std::string mask;     // that address's net mask
  std::string gateway;  // its default gateway, empty when none
};

// Appends the first IPv4 address text of every adapter that has one (not
// 0.0.0.0), in the order the system gives; the list is not cleared.
void ListLocalAddresses(std::vector<std::string>& out);
// The same, with each adapter's record.
void ListLocalAdapters(std::vector<LocalAdapter>& out);

// The default gateway of interface iface in the text of the kernel's routing
// table (/proc/net/route: a header line, then one route a line with the
// interface, destination and gateway as 8 hex digits in network order); empty
// when it has none. Lines that do not read as such a route are skipped.
std::string GatewayFromRouteTable(std::string_view table, std::string_view iface);
