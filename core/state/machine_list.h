#pragma once
// Order of the machine list and the last-octet rule of its lookups.
#include <vector>

#include "core/records/machine_record.h"

// True when a's IP text sorts before b's (unsigned bytes up to the first NUL;
// text order, so ".10" sorts before ".9").
bool CompareMachineIp(const MachineRecord& a, const MachineRecord& b);

// Sorts the list by CompareMachineIp; called after every record is added.
void SortMachineList(std::vector<MachineRecord>& machines);

namespace zeb {
// The last octet of a valid IPv4 text (four dot-separated parts of one to
// three characters; digits are not tested): the leading number of the fourth
// part (blanks and a sign allowed, as "+7" or " 7"), 0 when it has none. False
// for a text that is not a valid IPv4 text.
bool LastOctetOfIpText(const char* ipText, int& octet);
// The same for a record's 16-byte IP text, which need not end in a zero.
bool LastOctetOfRecordIp(const char (&ipText)[16], int& octet);
}  // namespace zeb
