#pragma once
// The simulator's moving test picture, drawn straight into I420 planes: a
// colour field per input, the input's number in large digits, a bar that
// moves across, and a frame counter at the bottom.
#include <cstdint>

namespace zeb::sim {

struct YuvColour {
  uint8_t y, cb, cr;
};

// The field colour of an input (input numbers from 1; any value is folded
// into the table).
YuvColour TestFieldColour(int input);

// Draws frame `frame` of input `input`'s picture. width and height are even;
// lumaPitch >= width, chromaPitch >= width / 2.
void DrawTestPicture(int input, int64_t frame, int width, int height, uint8_t* luma, int lumaPitch, uint8_t* cb,
                     uint8_t* cr, int chromaPitch);

}  // namespace zeb::sim
