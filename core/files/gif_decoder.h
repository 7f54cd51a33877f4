#pragma once
// The GIF block walker and frame splitter of the animated picture control.
//
// It walks the blocks of a GIF87a/GIF89a file (extensions, image descriptors,
// trailer) and cuts an animation into complete one-frame GIFs, each made of the
// file's header, logical screen descriptor and global colour table, the
// frame's own blocks and a trailer. Decoding the pixels is left to the image
// reader. Every length is checked against the data: a block or sub-block chain
// that runs past the end stops the walk there.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeb::gif {

enum class BlockType { Application, Comment, GraphicControl, PlainText, ImageDescriptor, Trailer, Unknown };

struct Frame {
  QByteArray bytes;   // a complete one-frame GIF
  int left = 0, top = 0, width = 0, height = 0;  // from the image descriptor (0 for a plain-text frame)
  int delay = -1;     // hundredths of a second; -1 without a graphic control extension
  int disposal = 0;   // 0..7
};

class Walker {
 public:
  Walker(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  explicit Walker(const QByteArray& data)
      : Walker(reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size())) {}

  // "GIF87a" or "GIF89a" with a logical screen descriptor and a global colour table inside the data.
  bool ReadHeader();
  bool IsGif() const { return isGif_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int GlobalColorTableSize() const { return gctSize_; }

  void RewindToFirstBlock() { offset_ = 13 + std::size_t(gctSize_); }
  std::size_t Offset() const { return offset_; }

  BlockType BlockTypeAt(std::size_t offset) const;
  // Length of the block at offset in bytes; 0 when it is unrecognised or runs past the data.
  std::size_t BlockLength(std::size_t offset) const;
  // Length of the sub-block chain at offset with its zero terminator; 0 when it runs past the data.
  std::size_t SubBlockChainLength(std::size_t offset) const;
  bool SkipBlock();
  bool SkipFrame();
  bool ExtractFrame(Frame* frame);

 private:
  void SkipLeadingExtensions();

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
  bool isGif_ = false;
  int width_ = 0, height_ = 0, gctSize_ = 0;
};

struct Split {
  bool isGif = false;
  int width = 0, height = 0;
  int frameCount = 0;          // frames the walk found
  std::vector<Frame> frames;   // extracted only when there are two or more
};

// Reads the header, counts the frames and, for an animation, cuts them out.
Split SplitGif(const QByteArray& data);

}  // namespace zeb::gif
