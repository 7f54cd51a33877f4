// Layer template files: any file content reads into templates whose values
// stay within what their fields carry, whose tile picture stays a drawable
// geometry, and whose zoom window scales into the 16-bit zoom fields.
#include <cstddef>
#include <cstdint>

#include "layers/layer_temp_cell.h"
#include "layers/layer_template_files.h"
#include "layers/layer_zoom.h"
#include "platform/profile.h"
#include "tests/fuzz/fuzz_input_file.h"

namespace {

using zeb::fuzz::Check;

constexpr int kCoordMin = -(1 << 23), kCoordMax = (1 << 23) - 1;
constexpr int kPixelBound = 4'000'000;

void CheckRect(const zeb::Rect& r) {
  Check(r.left >= kCoordMin && r.left <= kCoordMax && r.top >= kCoordMin && r.top <= kCoordMax);
  Check(r.Width() >= 0 && r.Width() <= kCoordMax && r.Height() >= 0 && r.Height() <= kCoordMax);
}

void CheckPixels(const zeb::Rect& r) {
  for (const int v : {r.left, r.top, r.right, r.bottom}) Check(v > -kPixelBound && v < kPixelBound);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const zeb::fuzz::InputFile file("fuzz_layer_template", ".ini");
  if (!file.Write(data, size)) return 0;
  zeb::InvalidateProfileCache(file.Path());
  for (const int index : {0, 1, 239}) {
    // A wide tile: the picture's scale is largest there.
    LayerTempCell rects({0, 0, 1600, 900});
    zeb::layers::ReadRectsTemplate(file.Path(), index, rects);
    const int count = rects.GetOutputCount();
    Check(count >= 0 && count <= 8);
    for (int i = 0; i < count; ++i) CheckRect(rects.GetOutputRects()[i]);
    CheckRect(rects.GetLayerRect());
    LayerTempCell::PictureGeometry g;
    if (rects.ComputePicture(&g)) {
      CheckPixels(g.box);
      CheckPixels(g.layer);
      for (const zeb::Rect& o : g.outputs) CheckPixels(o);
    }
    (void)rects.LeftText(2);
    if (count > 0) {
      int v[4];
      if (zeb::layers::ScaleZoomTemplate(rects.GetLayerRect(), rects.GetOutputRects()[0], 65535, 65535, v))
        for (const int x : v) Check(x >= 0 && x <= 65535);
    }

    LayerTempCell keys;
    keys.SetTileStyle(LayerTempCell::TILE_STYLE_KEYER);
    zeb::layers::ReadColorKeyTemplate(file.Path(), index, keys);
    Check(keys.IsEmpty() || keys.GetLayerRect() == zeb::Rect{0, 0, 10, 10});
    Check(keys.GetKeyer1MinColor() <= 0xFFFFFF && keys.GetKeyer2MaxColor() <= 0xFFFFFF);
  }
  return 0;
}
