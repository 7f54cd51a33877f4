#pragma once
// Scales a part of one 4:2:0 preview picture to any size into a buffer of its
// own that is kept and reused, so a view converts to RGB only the pixels it
// shows. Each output pixel takes the source pixel under its centre (no
// filtering, as a stretched copy does); the column and row tables are made
// once per geometry.
#include <cstdint>
#include <vector>

namespace zeb {

class PictureScaler {
 public:
  // The picture: width x lines luma bytes (pitch width), Cb and Cr of
  // width / 2 x lines / 2 (pitch width / 2). The part (x, y, w, h) is clipped
  // to the picture and scaled to outWidth x outHeight. False when the clipped
  // part or the output is empty; the planes below then hold nothing.
  bool Scale(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width, int lines, int x, int y, int w,
             int h, int outWidth, int outHeight);

  // The scaled picture: luma of outWidth x outHeight, chroma of half the size
  // rounded up, each plane with its pitch.
  const uint8_t* Plane(int i) const { return planes_[i]; }
  int Pitch(int i) const { return pitches_[i]; }

 private:
  struct Geometry {
    int width = 0, lines = 0, left = 0, top = 0, right = 0, bottom = 0, outWidth = 0, outHeight = 0;
    bool operator==(const Geometry&) const = default;
  };
  void Prepare(const Geometry& g);

  Geometry geometry_;
  // Per plane: source column of each output column, source row offset of each output row.
  std::vector<int32_t> columns_[2];
  std::vector<int32_t> rows_[2];
  bool halving_[2]{};  // the columns take every other source column
  std::vector<uint8_t> buffer_;
  uint8_t* planes_[3]{};
  int pitches_[3]{};
};

}  // namespace zeb
