#pragma once
// The artwork generator's registry. Each art_*.cpp file registers the images of
// one area by type and id; zeb-artgen writes them all and the resource list.
//
//   static const bool reg = art::Register({"PNG", 156, "title close cross", [] {
//     QImage img(24, 24, QImage::Format_ARGB32); ... return art::EncodePng(img); }});
#include <QByteArray>
#include <QImage>
#include <functional>
#include <vector>

namespace art {

struct Image {
  const char* type;                    // "PNG", "GIF", "BMP" or "ICO"
  int id;                              // the resource id the program loads it by
  const char* what;                    // what the picture shows, for the reader
  std::function<QByteArray()> make;    // the encoded file
};

bool Register(Image image);
const std::vector<Image>& All();

QByteArray EncodePng(const QImage& image);
QByteArray EncodeBmp(const QImage& image);
QByteArray EncodeIco(const QImage& image);

}  // namespace art
