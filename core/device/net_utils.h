#pragma once
// IPv4 address texts.
#include <QString>
#include <cstdint>

// The address in network byte order. A text that is not a dotted IPv4
// address gives INADDR_NONE (255.255.255.255), which no connect reaches;
// 0 would mean "this host" to connect().
std::uint32_t IpTextToAddress(const QString& text);

// Four dot-separated pieces of 1 to 3 characters each. Digits are not tested
// ("a.b.c.d" passes) and a trailing dot is dropped ("1.2.3.4." passes).
bool IsIpv4Text(const QString& text);
