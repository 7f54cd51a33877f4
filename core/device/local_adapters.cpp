#include "core/device/local_adapters.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

std::string Text(const sockaddr* a) {
  if (!a || a->sa_family != AF_INET) return {};
  char buf[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, buf, sizeof buf);
  return buf;
}

// Default gateway of an interface from the kernel's routing table.
std::string GatewayOf(const std::string& name) {
  std::ifstream routes("/proc/net/route");
  std::string line;
  std::getline(routes, line);  // header
  while (std::getline(routes, line)) {
    std::istringstream in(line);
    std::string iface, destination, gateway;
    if (!(in >> iface >> destination >> gateway) || iface != name || destination != "00000000") continue;
    in_addr a{};
    a.s_addr = static_cast<in_addr_t>(std::stoul(gateway, nullptr, 16));
    char buf[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
  }
  return {};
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
