/*
 * Walks a GIF's blocks by their lengths alone and copies each frame out as a GIF of its own.
 * ReadHeader has to succeed first, since the colour table size it finds fixes both where the first
 * block starts and how much head each extracted frame gets. After that one shared offset moves on
 * by whole blocks, and a block length of 0 ends the walk. SplitGif makes two passes, one to count
 * and one to extract, with a rewind before each.
 */
#include "core/files/gif_decoder.h"

#include <cstring>

namespace zeb::gif {

namespace {
// Low byte first, whatever the host's byte order: 0x2C 0x01 gives 300.
int U16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }
}  // namespace

bool Walker::ReadHeader() {
  isGif_ = false;
  width_ = height_ = gctSize_ = 0;
  if (size_ < 13) return false;
  if (std::memcmp(data_, "GIF87a", 6) != 0 && std::memcmp(data_, "GIF89a", 6) != 0) return false;
  const std::uint8_t* lsd = data_ + 6;
  width_ = U16(lsd);
  height_ = U16(lsd + 2);
  const std::uint8_t packed = lsd[4];
  // The low three bits are an exponent less one: 0xF7 gives 3 * 256 = 768 bytes, 0x80 gives 3 * 2
  // = 6.
  gctSize_ = (packed & 0x80) ? 3 * (1 << ((packed & 0x07) + 1)) : 0;
  if (13 + std::size_t(gctSize_) > size_) {
    gctSize_ = 0;
    return false;
  }
  isGif_ = true;
  RewindToFirstBlock();
  return true;
}

BlockType Walker::BlockTypeAt(std::size_t off) const {
  if (off >= size_) return BlockType::Unknown;
  switch (data_[off]) {
    case 0x21:
      if (off + 1 >= size_) return BlockType::Unknown;
      switch (data_[off + 1]) {
        case 0xFF: return BlockType::Application;
        case 0xFE: return BlockType::Comment;
        case 0xF9: return BlockType::GraphicControl;
        case 0x01: return BlockType::PlainText;
        default: return BlockType::Unknown;
      }
    case 0x2C: return BlockType::ImageDescriptor;
    case 0x3B: return BlockType::Trailer;
    default: return BlockType::Unknown;
  }
}

std::size_t Walker::SubBlockChainLength(std::size_t off) const {
  std::size_t len = 0;
  while (true) {
    // Testing off first keeps the subtraction from wrapping. A sub-block that overruns the data is
    // caught on the next turn, before its successor's length byte is read.
    if (off > size_ || len >= size_ - off) return 0;  // the chain runs past the data
    const std::size_t n = data_[off + len];
    len += 1 + n;
    if (n == 0) return len;
  }
}

std::size_t Walker::BlockLength(std::size_t off) const {
  auto withChain = [&](std::size_t head) -> std::size_t {
    if (off > size_ || head > size_ - off) return 0;
    const std::size_t chain = SubBlockChainLength(off + head);
    // Even an empty chain is one byte long, its terminator, so 0 can only mean failure.
    return chain ? head + chain : 0;
  };
  switch (BlockTypeAt(off)) {
    case BlockType::Application: return withChain(14);
    case BlockType::Comment: return withChain(2);
    case BlockType::GraphicControl: return 8;
    case BlockType::PlainText: return withChain(15);
    case BlockType::ImageDescriptor: {
      if (off + 10 > size_) return 0;
      const std::uint8_t packed = data_[off + 9];
      const std::size_t lct = (packed & 0x80) ? 3 * (std::size_t(1) << ((packed & 0x07) + 1)) : 0;
      // The extra byte is the LZW minimum code size before the image data; with a 256-colour local
      // table the head is 10 + 768 + 1 = 779.
      return withChain(10 + lct + 1);
    }
    case BlockType::Trailer: return 1;
    case BlockType::Unknown: return 0;
  }
  return 0;
}

bool Walker::SkipBlock() {
  const std::size_t len = BlockLength(offset_);
  if (len == 0 || offset_ > size_ || len > size_ - offset_) return false;
  offset_ += len;
  return true;
}

void Walker::SkipLeadingExtensions() {
  while (true) {
    const BlockType t = BlockTypeAt(offset_);
    if (t != BlockType::Application && t != BlockType::Comment) return;
    // A failed skip leaves the offset where it was, so going on would loop forever.
    if (!SkipBlock()) return;
  }
}

bool Walker::SkipFrame() {
  SkipLeadingExtensions();
  while (true) {
    const BlockType t = BlockTypeAt(offset_);
    if (t == BlockType::Unknown || t == BlockType::Trailer) return false;
    if (!SkipBlock()) return false;
    if (t == BlockType::ImageDescriptor || t == BlockType::PlainText) return true;
  }
}

bool Walker::ExtractFrame(Frame* frame) {
  if (!isGif_ || !frame) return false;
  SkipLeadingExtensions();
  // Taken after the leading extensions, which are thus left out of the frame; those after a
  // graphic control stay in.
  const std::size_t start = offset_;
  BlockType t = BlockTypeAt(start);
  if (t == BlockType::Unknown || t == BlockType::Trailer) return false;
  Frame f;
  if (t == BlockType::GraphicControl) {
    if (start + 8 > size_) return false;
    f.disposal = (data_[start + 3] >> 2) & 0x07;
    f.delay = U16(data_ + start + 4);
  }
  while (true) {
    t = BlockTypeAt(offset_);
    if (t == BlockType::Unknown || t == BlockType::Trailer) return false;
    const std::size_t at = offset_;
    // The descriptor is read only after this succeeds, which proves its bytes lie inside the data;
    // at still points to it.
    if (!SkipBlock()) return false;
    if (t == BlockType::ImageDescriptor) {
      f.left = U16(data_ + at + 1);
      f.top = U16(data_ + at + 3);
      f.width = U16(data_ + at + 5);
      f.height = U16(data_ + at + 7);
      break;
    }
    if (t == BlockType::PlainText) break;
  }
  const std::size_t head = 13 + std::size_t(gctSize_);
  const std::size_t len = offset_ - start;
  f.bytes.reserve(qsizetype(head + len + 1));
  f.bytes.append(reinterpret_cast<const char*>(data_), qsizetype(head));
  f.bytes.append(reinterpret_cast<const char*>(data_ + start), qsizetype(len));
  f.bytes.append(char(0x3B));
  *frame = std::move(f);
  return true;
}

Split SplitGif(const QByteArray& data) {
  Split s;
  Walker w(data);
  if (!w.ReadHeader()) return s;
  s.isGif = true;
  s.width = w.Width();
  s.height = w.Height();
  w.RewindToFirstBlock();
  while (w.SkipFrame()) ++s.frameCount;
  if (s.frameCount < 2) return s;
  // Counting left the offset where the walk stopped, so without this no frame would be found.
  w.RewindToFirstBlock();
  Frame f;
  while (w.ExtractFrame(&f)) s.frames.push_back(std::move(f));
  return s;
}

}  // namespace zeb::gif
