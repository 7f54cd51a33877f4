// Which bytes of a MachineState each state section carries. A section goes
// out as spans (state offset, length, bytes); the machine writes each span
// at its offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb::link {

struct SectionSpan {
  uint32_t offset;
  uint32_t length;
};

// The spans of a section, in order; empty for an unknown section code.
std::vector<SectionSpan> SectionSpans(uint8_t section);

// Builds the payload of a section frame from a whole state
// (kMachineStateSize bytes). The text pointers of the multiviewer labels
// (bytes 24..31 of each label) are never sent: they go out as zeros.
// Empty for an unknown section.
std::vector<uint8_t> BuildSectionPayload(uint8_t section, const uint8_t* state);

}  // namespace zeb::link
