#pragma once
// 4:2:0 pictures converted to 32-bit pixels (blue, green, red, alpha 255 in
// memory: SDL's ARGB8888) in one pass, scaling on the way.
//
// The colours are bit for bit those SDL_ConvertPixels gives for an IYUV
// picture in its BT.601 mode (limited range, six fraction bits): on x86-64
// SDL converts blocks of 32 columns of each pair of rows with 16-bit vector
// arithmetic and the columns and the odd last row it leaves over with 32-bit
// arithmetic and a wrapping table, and the two differ for extreme samples
// (white with full red, say). The converter takes the same choice for each
// output pixel, by the output size as SDL would see it.
//
// A view's picture is the part of the preview picture PictureScaler would
// scale to the view's size: the converter reads the source rows through a
// row table and the source columns as a first column and a step of 1 or 2,
// so the scaled picture never exists in memory.
#include <cstdint>
#include <vector>

namespace zeb {

// Where output pixels come from. Output row j takes luma row
// lumaRows[j] and chroma row chromaRows[j / 2] (offsets into the planes);
// output column x takes luma column lumaFirst + lumaStep * x and chroma
// column chromaFirst + chromaStep * (x / 2). Reads stay within the first
// lumaAvail bytes of a luma row and chromaAvail bytes of a chroma row.
struct YuvRowSource {
  const uint8_t* luma = nullptr;
  const uint8_t* cb = nullptr;
  const uint8_t* cr = nullptr;
  const int32_t* lumaRows = nullptr;    // outHeight entries
  const int32_t* chromaRows = nullptr;  // (outHeight + 1) / 2 entries
  int lumaFirst = 0, lumaStep = 1, lumaAvail = 0;
  int chromaFirst = 0, chromaStep = 1, chromaAvail = 0;
};

// Vector: the widest the processor has (AVX2 or SSE2); Sse2: SSE2 only;
// Scalar: no vectors. All give the same pixels.
enum class YuvKernel { Vector, Sse2, Scalar };

// Converts outWidth x outHeight pixels into dst (pitch bytes a row), with
// plain stores: the X server has read the last picture from that memory, so
// its lines are still cached; stores past the cache measured no faster.
void ConvertYuvRows(const YuvRowSource& src, int outWidth, int outHeight, uint8_t* dst, int pitch,
                    YuvKernel kernel = YuvKernel::Vector);

// A part of a 4:2:0 picture scaled and converted: the same pixels as
// PictureScaler::Scale with the same arguments, then SDL_ConvertPixels of its
// planes to ARGB8888, wherever the scaler's columns are a uniform step of 1
// or 2 (the picture at its own size, halved, and any rows). The tables are
// made once per geometry.
class ScaledYuvToArgb {
 public:
  // The picture as PictureScaler::Scale takes it. False when the scaler
  // would give nothing or its columns are not such a step: nothing is
  // written then, and the caller scales and converts on its own.
  bool Convert(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width, int lines, int x, int y, int w,
               int h, int outWidth, int outHeight, uint8_t* dst, int pitch, YuvKernel kernel = YuvKernel::Vector);

 private:
  struct Geometry {
    int width = 0, lines = 0, x = 0, y = 0, w = 0, h = 0, outWidth = 0, outHeight = 0;
    bool operator==(const Geometry&) const = default;
  };
  void Prepare(const Geometry& g);

  Geometry geometry_;
  bool prepared_ = false;
  bool fits_ = false;  // the geometry is one this class converts
  int lumaFirst_ = 0, lumaStep_ = 1, chromaFirst_ = 0, chromaStep_ = 1;
  std::vector<int32_t> lumaRows_, chromaRows_;
};

}  // namespace zeb
