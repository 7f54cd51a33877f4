// Media-server request texts, the reply parser, the server cache and the
// custom devices' "Preset_operate" messages.
#include "devices/protocol/media_server_info.h"

#include "devices/protocol/xml_doc.h"
#include "platform/codepage.h"

namespace zeb {
namespace {

struct RequestRow {
  const char* cmd;
  const char* p1;  // the first parameter's name (V1, or a fixed value below)
  const char* fixed1;
  const char* p2;  // the second parameter's name
  const char* fixed2;
};

// Kinds 0..15; a null cmd gives an empty text. A null fixed value takes V1
// (first parameter) or V2 (second parameter), in that order.
const RequestRow kRequests[16] = {
    {"SetPlayStatus", "playStatus", "PLAYING", nullptr, nullptr},
    {"SetPlayStatus", "playStatus", "PAUSE", nullptr, nullptr},
    {"SetPlayStatus", "playStatus", "STOP", nullptr, nullptr},
    {"SetLayerStatus", "posId", nullptr, "playStatus", "PLAYING"},
    {"SetLayerStatus", "posId", nullptr, "playStatus", "PAUSE"},
    {"SetLayerStatus", "posId", nullptr, "playStatus", "STOP"},
    {"SwitchScene", "sceneIdx", nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
    {"GetAllInfo", nullptr, nullptr, nullptr, nullptr},
    {"SetLoopPlay", "loopPlay", nullptr, nullptr, nullptr},
    {"SetListPlay", "listPlay", nullptr, nullptr, nullptr},
    {"SetLayerLock", "isLocked", nullptr, nullptr, nullptr},
    {"SetLayerLoop", "posId", nullptr, "loopPlay", nullptr},
    {"SetVolume", "posId", nullptr, "volumeOn", nullptr},
    {"GetCurrentInfo", nullptr, nullptr, nullptr, nullptr},
};

QString Param(const char* name, const QString& value) {
  return QStringLiteral("<cmdRequest type= \"%1\" value = \"%2\"/>").arg(QLatin1String(name), value);
}

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// "PLAYING" 1, "PAUSE" 2, "STOP" 0; false for any other text.
bool ReadPlayStatus(const std::u16string& text, std::int32_t* status) {
  if (text == u"PLAYING") *status = PLAY_PLAYING;
  else if (text == u"PAUSE") *status = PLAY_PAUSE;
  else if (text == u"STOP") *status = PLAY_STOP;
  else return false;
  return true;
}

// A decimal integer as the C library reads it (0 without digits).
std::int32_t ReadInt(const std::u16string& s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == u' ' || (s[i] >= 9 && s[i] <= 13))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  std::int64_t v = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    v = v * 10 + (s[i] - u'0');
    if (v > 0x80000000LL) v = 0x80000000LL;
  }
  v = negative ? -v : v;
  if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  return std::int32_t(v);
}

bool IsTrue(const std::u16string& s) { return s == u"true"; }

void ReadSceneHeader(const CXmlDoc& doc, ServerScene* scene) {
  scene->name = Q(doc.GetAttribute(u"name"));
  scene->posId = ReadInt(doc.GetAttribute(u"posId"));
  scene->loopValid = doc.GetAttribute(u"loopUnvalid") != u"true";
}

// One layer into the reused working layer; the picture only when asked.
void ReadLayer(const CXmlDoc& doc, ServerLayer* layer, bool withPicture) {
  layer->posId = ReadInt(doc.GetAttribute(u"posId"));
  ReadPlayStatus(doc.GetAttribute(u"playStatus"), &layer->playStatus);
  layer->loopPlay = IsTrue(doc.GetAttribute(u"loopPlay"));
  layer->volumeOn = IsTrue(doc.GetAttribute(u"volumeOn"));
  layer->picture.clear();
  if (withPicture) layer->picture = HexPairsToBytes(doc.GetAttribute(u"picture"), ServerLayer::kMaxPicture);
}

bool ReadConfig(const CXmlDoc& doc, MediaServerInfo* info) {
  const bool known = ReadPlayStatus(doc.GetAttribute(u"playStatus"), &info->playStatus);
  info->currentScene = Q(doc.GetAttribute(u"currentScene"));
  info->loopPlay = IsTrue(doc.GetAttribute(u"loopPlay"));
  info->listPlay = IsTrue(doc.GetAttribute(u"listPlay"));
  info->locked = IsTrue(doc.GetAttribute(u"isLocked"));
  info->autoPlay = IsTrue(doc.GetAttribute(u"isAutoPlay"));
  return known;
}

}  // namespace

QString BuildMediaServerRequest(int kind, const QString& v1, const QString& v2) {
  if (kind < 0 || kind > 15 || !kRequests[kind].cmd) return {};
  const RequestRow& r = kRequests[kind];
  QString text = QStringLiteral("<zebConsole type = \"%1\" ver= \"%2\">").arg(QStringLiteral("request")).arg(1);
  text += QStringLiteral("<cmdRequest cmd=\"%1\"/>").arg(QLatin1String(r.cmd));
  if (r.p1) text += Param(r.p1, r.fixed1 ? QString::fromLatin1(r.fixed1) : v1);
  if (r.p2) text += Param(r.p2, r.fixed2 ? QString::fromLatin1(r.fixed2) : v2);
  text += QStringLiteral("</zebConsole>");
  return text;
}

std::vector<std::uint8_t> HexPairsToBytes(std::u16string_view text, std::size_t limit) {
  auto nibble = [](char16_t c) -> std::uint8_t {
    if (c >= u'0' && c <= u'9') return std::uint8_t(c - u'0');
    if (c >= u'a' && c <= u'f') return std::uint8_t(c - u'a' + 10);
    if (c >= u'A' && c <= u'F') return std::uint8_t(c - u'A' + 10);
    return 0;
  };
  std::vector<std::uint8_t> out;
  const std::size_t pairs = std::min(text.size() / 2, limit);
  out.reserve(pairs);
  for (std::size_t i = 0; i < pairs; ++i)
    out.push_back(std::uint8_t(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1])));
  return out;
}

// ---- cache ----------------------------------------------------------------------

bool MediaServerCache::AddEmptyIfMissing(const QString& ip) {
  std::lock_guard<std::mutex> lock(mu_);
  if (records_.count(ip)) return false;
  MediaServerInfo r;
  r.ip = ip;
  records_.emplace(ip, std::move(r));
  return true;
}

std::optional<MediaServerInfo> MediaServerCache::Get(const QString& ip) const {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = records_.find(ip);
  if (it == records_.end()) return std::nullopt;
  return it->second;
}

bool MediaServerCache::Contains(const QString& ip) const {
  std::lock_guard<std::mutex> lock(mu_);
  return records_.count(ip) != 0;
}

std::size_t MediaServerCache::Size() const {
  std::lock_guard<std::mutex> lock(mu_);
  return records_.size();
}

void MediaServerCache::Store(const MediaServerInfo& record) {
  std::lock_guard<std::mutex> lock(mu_);
  records_[record.ip] = record;
}

bool MediaServerCache::MergeCurrentInfo(const QString& ip, const MediaServerInfo& config, bool playStatusKnown,
                                        const std::optional<ServerScene>& scene, MediaServerInfo* after) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = records_.find(ip);
  if (it == records_.end()) return false;
  MediaServerInfo& c = it->second;
  if (playStatusKnown) c.playStatus = config.playStatus;
  c.currentScene = config.currentScene;
  c.loopPlay = config.loopPlay;
  c.listPlay = config.listPlay;
  c.locked = config.locked;
  c.autoPlay = config.autoPlay;
  if (scene) {
    for (ServerScene& s : c.scenes) {
      for (ServerLayer& cl : s.layers)
        for (const ServerLayer& wl : scene->layers)
          if (cl.posId == wl.posId) {
            cl.playStatus = wl.playStatus;
            cl.loopPlay = wl.loopPlay;
            cl.volumeOn = wl.volumeOn;
          }
      if (s.name == scene->name) s.loopValid = scene->loopValid;
    }
  }
  if (after) *after = c;
  return true;
}

bool MediaServerCache::MergeFromBrowser(const MediaServerInfo& r) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = records_.find(r.ip);
  if (it == records_.end()) return false;
  MediaServerInfo& c = it->second;
  for (ServerScene& s : c.scenes)
    for (ServerLayer& cl : s.layers)
      for (const ServerScene& rs : r.scenes)
        for (const ServerLayer& rl : rs.layers)
          if (cl.posId == rl.posId) {
            cl.loopPlay = rl.loopPlay;
            cl.playStatus = rl.playStatus;
            cl.volumeOn = rl.volumeOn;
          }
  c.currentScene = r.currentScene;
  c.playStatus = r.playStatus;
  c.locked = r.locked;
  c.listPlay = r.listPlay;
  c.loopPlay = r.loopPlay;
  return true;
}

// ---- replies ----------------------------------------------------------------------

std::vector<ReplyUpdate> ParseServerReply(const std::string& utf8, const QString& ip, MediaServerCache& cache) {
  std::vector<ReplyUpdate> updates;
  CXmlDoc doc(FromNarrow(utf8).toStdU16String());
  if (!doc.FindElement(u"zebConsole")) return updates;
  doc.EnterElement();
  if (!doc.FindElement(u"cmdRespons")) return updates;
  const std::u16string cmd = doc.GetAttribute(u"cmd");
  ServerLayer layer;  // reused for every layer of the reply
  if (cmd == u"GetAllInfo") {
    MediaServerInfo work;
    doc.EnterElement();
    while (doc.FindElement()) {
      const std::u16string name = doc.GetNodeName();
      if (name == u"scene") {
        ServerScene scene;
        ReadSceneHeader(doc, &scene);
        doc.EnterElement();
        while (doc.FindElement()) {
          if (doc.GetNodeName() != u"layer") continue;
          ReadLayer(doc, &layer, true);
          scene.layers.push_back(layer);
        }
        doc.LeaveElement();
        work.scenes.push_back(std::move(scene));
      } else if (name == u"config") {
        ReadConfig(doc, &work);
        work.ip = ip;
        cache.Store(work);
        updates.push_back({ReplyUpdate::kAllInfo, work, {}});
      }
    }
  } else if (cmd == u"GetCurrentInfo") {
    std::optional<ServerScene> work;
    doc.EnterElement();
    while (doc.FindElement()) {
      const std::u16string name = doc.GetNodeName();
      if (name == u"scene") {
        work.emplace();
        ReadSceneHeader(doc, &*work);
        doc.EnterElement();
        while (doc.FindElement()) {
          if (doc.GetNodeName() != u"layer") continue;
          ReadLayer(doc, &layer, false);
          work->layers.push_back(layer);
        }
        doc.LeaveElement();
      } else if (name == u"config") {
        MediaServerInfo config;
        const bool known = ReadConfig(doc, &config);
        MediaServerInfo after;
        if (cache.MergeCurrentInfo(ip, config, known, work, &after))
          updates.push_back({ReplyUpdate::kCurrentInfo, after, work.value_or(ServerScene{})});
      }
    }
  }
  return updates;
}

void ParsePresetOperate(const std::uint8_t* bytes, std::size_t count, const PresetOperateHandler& handler) {
  if (!bytes || !count) return;
  CXmlDoc doc(FromNarrow(std::string_view(reinterpret_cast<const char*>(bytes), count)).toStdU16String());
  if (!doc.FindElement(u"Preset_operate")) return;
  while (doc.FindElement()) {
    const std::u16string name = doc.GetNodeName();
    if (name == u"LoadPreset") {
      const std::int32_t n = ReadInt(doc.GetData());
      if (n >= 1 && n <= 300 && handler.loadPreset) handler.loadPreset(n - 1);
    } else if (name == u"Take") {
      if (handler.take) handler.take();
    }
  }
}

}  // namespace zeb
