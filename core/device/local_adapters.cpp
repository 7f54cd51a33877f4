/*
 * Builds the list of local IPv4 adapters from getifaddrs and gives each its default gateway from
 * the kernel's route table. ListLocalAddresses runs ListLocalAdapters and keeps only the address
 * texts. GatewayFromRouteTable works on a text it is handed and opens nothing itself; GatewayOf is
 * the step that reads the real table for it.
 */
#include "core/device/local_adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

std::string Text(const sockaddr* a) {
  if (!a || a->sa_family != AF_INET) return {};
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, buf, sizeof buf);
  return buf;
}

// The next blank-separated field of line from pos; empty at the end.
std::string_view NextField(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
  const std::size_t begin = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
  return line.substr(begin, pos - begin);
}

// Default gateway of an interface from the kernel's routing table.
std::string GatewayOf(const std::string& name) {
  std::ifstream routes("/proc/net/route");
  std::string table;
  char chunk[4096];
  // The table of a real machine is a few kilobytes; read no more than a bound.
  while (routes && table.size() < (1u << 20)) {
    // The last read comes up short and sets the stream's fail state, which ends the loop; gcount
    // still gives the bytes it got. A file that did not open leaves the table empty, so the
    // adapter gets no gateway.
    routes.read(chunk, sizeof chunk);
    table.append(chunk, static_cast<std::size_t>(routes.gcount()));
  }
  return GatewayFromRouteTable(table, name);
}

}  // namespace

void ListLocalAdapters(std::vector<LocalAdapter>& out) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return;
  std::vector<std::string> seen;
  for (ifaddrs* i = list; i; i = i->ifa_next) {
    if (!i->ifa_name || !i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    const std::string name = i->ifa_name;
    bool first = true;
    for (const std::string& s : seen)
      if (s == name) first = false;
    if (!first) continue;  // only an adapter's first address
    // Noted before the address test below, so an adapter whose first address is refused there is
    // not listed under a later one.
    seen.push_back(name);
    LocalAdapter a{name, Text(i->ifa_addr), Text(i->ifa_netmask), {}};
    if (a.address.empty() || a.address[0] == '0') continue;
    a.gateway = GatewayOf(name);
    out.push_back(std::move(a));
  }
  freeifaddrs(list);
}

void ListLocalAddresses(std::vector<std::string>& out) {
  std::vector<LocalAdapter> adapters;
  ListLocalAdapters(adapters);
  for (LocalAdapter& a : adapters) out.push_back(std::move(a.address));
}

std::string GatewayFromRouteTable(std::string_view table, std::string_view iface) {
  std::size_t start = table.find('\n');  // the header line
  while (start != std::string_view::npos && start < table.size()) {
    ++start;
    std::size_t end = table.find('\n', start);
    const std::string_view line = table.substr(start, end == std::string_view::npos ? end : end - start);
    // Moved on before any continue below, or a skipped line would be read again without end.
    start = end;
    std::size_t pos = 0;
    const std::string_view name = NextField(line, pos);
    const std::string_view destination = NextField(line, pos);
    const std::string_view gateway = NextField(line, pos);
    if (name != iface || destination != "00000000" || gateway.size() != 8) continue;
    std::uint32_t value = 0;
    const auto [at, ec] = std::from_chars(gateway.data(), gateway.data() + gateway.size(), value, 16);
    if (ec != std::errc() || at != gateway.data() + gateway.size()) continue;  // not a route: skip it
    in_addr a{};
    // The kernel prints the address as one number in the machine's own byte order, so no swap is
    // needed. On a little-endian PC 0101A8C0 is stored as the bytes C0 A8 01 01, which is
    // 192.168.1.1.
    a.s_addr = static_cast<in_addr_t>(value);
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
  }
  return {};
}
