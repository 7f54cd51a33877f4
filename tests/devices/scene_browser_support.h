#pragma once
// What the scene browser's tests share: a stand-in for the media-server page
// that keeps the requests and records it is sent, one for the main window
// that keeps the busy-window calls, and scene records to show.
#include <QBuffer>
#include <QImage>
#include <QString>

#include <string>
#include <vector>

#include "devices/device_ids.h"
#include "devices/protocol/media_server_info.h"
#include "platform/messages.h"

namespace zeb::test {

struct PageStandIn : MessageTarget {
  std::vector<std::string> requests;  // the request texts
  std::vector<std::string> ips;
  std::vector<MediaServerInfo> records;
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
    if (msg == UM_SEND_SERVER_REQUEST) {
      requests.push_back(reinterpret_cast<const QString*>(w)->toStdString());
      ips.push_back(reinterpret_cast<const QString*>(l)->toStdString());
    } else if (msg == UM_UPDATE_SERVER_INFO) {
      records.push_back(*reinterpret_cast<const MediaServerInfo*>(w));
    }
    return 0;
  }
  // The body of the last request: what follows the start tag.
  std::string LastBody() const {
    if (requests.empty()) return {};
    const std::string& r = requests.back();
    const auto at = r.find('>');
    return at == std::string::npos ? r : r.substr(at + 1);
  }
};

struct BusyStandIn : MessageTarget {
  std::vector<std::string> calls;  // "show <text>" or "hide"
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
    if (msg == UM_BUSY)
      calls.push_back(w ? "show " + reinterpret_cast<const QString*>(l)->toStdString() : std::string("hide"));
    return 0;
  }
};

inline std::vector<std::uint8_t> Thumbnail(QColor c) {
  QImage img(32, 18, QImage::Format_RGB32);
  img.fill(c);
  QByteArray bytes;
  QBuffer b(&bytes);
  b.open(QIODevice::WriteOnly);
  img.save(&b, "PNG");
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// Scenes "Scene 1".. with posIds 0.., each with layers 0..layers-1 (pictures
// on), the current scene by its 1-based number.
inline MediaServerInfo Record(int scenes, int layers, int current, const char* ip = "127.0.0.1") {
  MediaServerInfo r;
  r.ip = QString::fromLatin1(ip);
  r.currentScene = QStringLiteral("Scene %1").arg(current);
  r.playStatus = PLAY_PLAYING;
  r.loopPlay = true;
  r.autoPlay = true;
  for (int s = 0; s < scenes; ++s) {
    ServerScene sc;
    sc.posId = s;
    sc.name = QStringLiteral("Scene %1").arg(s + 1);
    for (int l = 0; l < layers; ++l) {
      ServerLayer la;
      la.posId = l;
      la.playStatus = l % 2 ? PLAY_PAUSE : PLAY_PLAYING;
      la.loopPlay = true;
      la.volumeOn = l != 1;
      la.picture = Thumbnail(QColor::fromHsv((s * 70 + l * 40) % 360, 180, 200));
      sc.layers.push_back(la);
    }
    r.scenes.push_back(sc);
  }
  return r;
}

}  // namespace zeb::test
