#pragma once
// Helpers of the senders shared with the event side.
#include <QString>
#include <cstdint>

namespace zeb {

// Two narrow IP texts name the same machine (ASCII case ignored, at most 16 characters).
bool SameIpText(const char* a, const char* b);

// The four numbers of a valid IPv4 text (four dot-separated parts of one to
// three characters; each part's leading number). False for any other text.
bool ParseIpv4Octets(const QString& text, std::uint8_t octets[4]);

}  // namespace zeb
