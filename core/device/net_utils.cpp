// IPv4 helpers of the device side.
#include "core/device/net_utils.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "core/text/text_utils.h"

std::uint32_t IpTextToAddress(const QString& text) {
  char buffer[51];
  WideToUtf8(text, buffer, 50);
  in_addr addr{};
  if (inet_pton(AF_INET, buffer, &addr) != 1) return INADDR_NONE;
  return addr.s_addr;
}

bool IsIpv4Text(const QString& text) {
  QStringList parts;
  SplitString(text, u'.', parts);
  if (parts.size() != 4) return false;
  for (const QString& p : parts)
    if (p.isEmpty() || p.size() > 3) return false;
  return true;
}
