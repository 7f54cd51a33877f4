// Media-server request texts, the reply parser, the server cache and the
// custom devices' "Preset_operate" messages.
#include "devices/protocol/media_server_info.h"

#include <atomic>
#include <unordered_map>

#include "core/log.h"
#include "devices/protocol/xml_doc.h"
#include "platform/codepage.h"

namespace zeb {
namespace {

// Builds the request texts for media servers and turns their XML replies into cached records, one
// per IP text. A request is put together from the table row of its kind. A reply is walked in
// document order: scenes and their layers gather in working records, and a config element commits
// what has gathered so far to the cache and adds one update to the result. Partial replies and
// browser records only change a record that already exists. The cache methods take one mutex and
// hand out copies. Custom devices' messages go through the same XML reader, but end in handler
// calls instead of the cache.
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

// Both values go in through one arg call, so a "%1" or "%2" inside the value stays as it is
// instead of being filled in.
QString Param(const char* name, const QString& value) {
  return QStringLiteral("<cmdRequest type= \"%1\" value = \"%2\"/>").arg(QLatin1String(name), value);
}

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

// "PLAYING" 1, "PAUSE" 2, "STOP" 0; false for any other text.
bool ReadPlayStatus(const std::u16string& text, std::int32_t* status) {
  // An unknown text leaves *status untouched, so the caller's earlier value stands.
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
  // One sign at most is consumed; "+-5" stops at the second sign and reads as 0.
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  std::int64_t v = 0;
  for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i) {
    v = v * 10 + (s[i] - u'0');
    // Clamping after every digit keeps v * 10 within 64 bits however long the text is.
    // "99999999999" stays at 2147483648 here and ends as 2147483647; with a minus sign it ends as
    // -2147483648.
    if (v > 0x80000000LL) v = 0x80000000LL;
  }
  v = negative ? -v : v;
  if (v > 0x7FFFFFFF) v = 0x7FFFFFFF;
  return std::int32_t(v);
}

// The match is exact: "True", "1" and a missing attribute (read as empty text) are all false.
bool IsTrue(const std::u16string& s) { return s == u"true"; }

void ReadSceneHeader(const CXmlDoc& doc, ServerScene* scene) {
  scene->name = Q(doc.GetAttribute(u"name"));
  scene->posId = ReadInt(doc.GetAttribute(u"posId"));
  // The attribute is the negative of the field, so a scene without it counts as valid for looping.
  scene->loopValid = doc.GetAttribute(u"loopUnvalid") != u"true";
}

// One layer into the reused working layer; the picture only when asked.
void ReadLayer(const CXmlDoc& doc, ServerLayer* layer, bool withPicture) {
  layer->posId = ReadInt(doc.GetAttribute(u"posId"));
  ReadPlayStatus(doc.GetAttribute(u"playStatus"), &layer->playStatus);
  layer->loopPlay = IsTrue(doc.GetAttribute(u"loopPlay"));
  layer->volumeOn = IsTrue(doc.GetAttribute(u"volumeOn"));
  // The caller reuses one layer object, so the picture of the layer before must not stay in it
  // when none is read.
  layer->picture.clear();
  if (withPicture) layer->picture = HexPairsToBytes(doc.GetAttribute(u"picture"), ServerLayer::kMaxPicture);
}

// Returns whether playStatus was a known word. The other fields are overwritten in any case, a
// missing attribute giving false or an empty text; scenes and ip are left to the caller.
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
  // The range test has to come before the table is indexed.
  if (kind < 0 || kind > 15 || !kRequests[kind].cmd) return {};
  const RequestRow& r = kRequests[kind];
  QString text = QStringLiteral("<zebConsole type = \"%1\" ver= \"%2\">").arg(QStringLiteral("request")).arg(1);
  text += QStringLiteral("<cmdRequest cmd=\"%1\"/>").arg(QLatin1String(r.cmd));
  // Kind 4 with v1 "3" gives posId 3 and then the fixed playStatus PAUSE, and v2 is not used; kind
  // 13 takes posId from v1 and loopPlay from v2.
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
    // A bad character still fills its half of the byte, so later pairs stay aligned: "4G7f" gives
    // 0x40, 0x7F.
    return 0;
  };
  std::vector<std::uint8_t> out;
  // The limit is applied before the reserve, so it bounds the memory as well as the result.
  const std::size_t pairs = std::min(text.size() / 2, limit);
  out.reserve(pairs);
  for (std::size_t i = 0; i < pairs; ++i)
    out.push_back(std::uint8_t(nibble(text[2 * i]) << 4 | nibble(text[2 * i + 1])));
  return out;
}

// ---- cache ----------------------------------------------------------------------

bool MediaServerCache::AddEmptyIfMissing(const QString& ip) {
  std::lock_guard<std::mutex> lock(mu_);
  // Test and insertion share one lock, and a server that connects again keeps the state cached for
  // it.
  if (records_.count(ip)) return false;
  MediaServerInfo r;
  // The record's ip must equal its map key, because Store and MergeFromBrowser find the entry
  // through the record's own ip.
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
  // The key is taken from the record, so ip must be set before the call; a missing entry is
  // created.
  records_[record.ip] = record;
}

namespace {

// The play state of a layer that a merge copies.
struct LayerState {
  std::int32_t playStatus;
  bool loopPlay;
  bool volumeOn;
};

// Every cached layer takes the state of the last given layer with its posId:
// the given layers are indexed by posId once, then each cached layer is looked
// up once. Returns the steps taken.
template <typename ForEachGiven>
std::uint64_t MergeLayers(std::vector<ServerScene>& cached, ForEachGiven forEachGiven) {
  std::unordered_map<std::int32_t, LayerState> last;
  std::uint64_t steps = 0;
  forEachGiven([&](const ServerLayer& l) {
    // A later layer with the same posId overwrites the earlier one. The scene is not part of the
    // key, so one given layer reaches cached layers with that posId in every scene.
    last[l.posId] = {l.playStatus, l.loopPlay, l.volumeOn};
    ++steps;
  });
  if (last.empty()) return steps;
  for (ServerScene& s : cached)
    for (ServerLayer& cl : s.layers) {
      // Cached layers without a match count too: 3 given and 10 cached layers make 13 steps.
      ++steps;
      auto it = last.find(cl.posId);
      if (it == last.end()) continue;
      cl.playStatus = it->second.playStatus;
      cl.loopPlay = it->second.loopPlay;
      cl.volumeOn = it->second.volumeOn;
    }
  return steps;
}

}  // namespace

bool MediaServerCache::MergeCurrentInfo(const QString& ip, const MediaServerInfo& config, bool playStatusKnown,
                                        const std::optional<ServerScene>& scene, MediaServerInfo* after) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = records_.find(ip);
  // Without a record nothing is written, neither *after nor the step count of the merge before.
  if (it == records_.end()) return false;
  MediaServerInfo& c = it->second;
  // When the reply's word was unknown, config.playStatus holds only its default, which must not
  // replace the cached state.
  if (playStatusKnown) c.playStatus = config.playStatus;
  c.currentScene = config.currentScene;
  c.loopPlay = config.loopPlay;
  c.listPlay = config.listPlay;
  c.locked = config.locked;
  c.autoPlay = config.autoPlay;
  mergeSteps_ = 0;
  if (scene) {
    mergeSteps_ = MergeLayers(c.scenes, [&](auto&& take) {
      for (const ServerLayer& wl : scene->layers) take(wl);
    });
    // Layers are matched by posId, but loopValid goes to the cached scenes that bear the reply
    // scene's name. Scenes or layers the cache does not have are not added.
    for (ServerScene& s : c.scenes)
      if (s.name == scene->name) s.loopValid = scene->loopValid;
    mergeSteps_ += c.scenes.size();
  }
  // Copied while the lock is held, so the caller sees the record exactly as this merge left it.
  if (after) *after = c;
  return true;
}

bool MediaServerCache::MergeFromBrowser(const MediaServerInfo& r) {
  std::lock_guard<std::mutex> lock(mu_);
  auto it = records_.find(r.ip);
  if (it == records_.end()) return false;
  MediaServerInfo& c = it->second;
  mergeSteps_ = MergeLayers(c.scenes, [&](auto&& take) {
    for (const ServerScene& rs : r.scenes)
      for (const ServerLayer& rl : rs.layers) take(rl);
  });
  // The browser's autoPlay and its scenes' loopValid are not taken over; the cached values stay.
  c.currentScene = r.currentScene;
  c.playStatus = r.playStatus;
  c.locked = r.locked;
  c.listPlay = r.listPlay;
  c.loopPlay = r.loopPlay;
  return true;
}

std::uint64_t MediaServerCache::LastMergeSteps() const {
  std::lock_guard<std::mutex> lock(mu_);
  return mergeSteps_;
}

// ---- replies ----------------------------------------------------------------------

std::vector<ReplyUpdate> ParseServerReply(const std::string& utf8, const QString& ip, MediaServerCache& cache) {
  std::vector<ReplyUpdate> updates;
  CXmlDoc doc(FromNarrow(utf8).toStdU16String());
  if (!doc.FindElement(u"zebConsole")) return updates;
  // FindElement searches the children of the entered element, going on after the current one, so
  // each level has to be entered before its elements can be found.
  doc.EnterElement();
  if (!doc.FindElement(u"cmdRespons")) return updates;
  const std::u16string cmd = doc.GetAttribute(u"cmd");
  ServerLayer layer;  // reused for every layer of the reply
  // What no server sends is left out: scenes, layers and config elements
  // beyond the caps.
  std::size_t scenes = 0, layers = 0, configs = 0;
  bool cut = false;
  // The layers of the scene element at the document's position.
  auto readLayers = [&](ServerScene* scene, bool withPicture) {
    doc.EnterElement();
    while (doc.FindElement()) {
      if (doc.GetNodeName() != u"layer") continue;
      // Tested before the layer is read, so a layer past a cap costs no picture decoding. The
      // second count runs over the whole reply: once it is reached, later scenes are kept without
      // layers.
      if (scene->layers.size() >= kMaxLayersPerScene || layers >= kMaxLayersPerReply) {
        cut = true;
        break;
      }
      ++layers;
      ReadLayer(doc, &layer, withPicture);
      scene->layers.push_back(layer);
    }
    // Must also run after the break above: it makes the scene the current element again, so that
    // the caller's loop goes on with the scene's next sibling.
    doc.LeaveElement();
  };
  if (cmd == u"GetAllInfo") {
    MediaServerInfo work;
    doc.EnterElement();
    while (doc.FindElement()) {
      const std::u16string name = doc.GetNodeName();
      if (name == u"scene") {
        if (++scenes > kMaxScenesPerReply) {
          cut = true;
          // Skips rather than stops, so a config element after the surplus scenes is still read
          // and can commit the reply.
          continue;
        }
        ServerScene scene;
        ReadSceneHeader(doc, &scene);
        readLayers(&scene, true);
        work.scenes.push_back(std::move(scene));
      } else if (name == u"config") {
        if (++configs > kMaxConfigsPerReply) {
          cut = true;
          continue;
        }
        ReadConfig(doc, &work);
        work.ip = ip;
        // Each config stores the scenes seen so far, and work is not emptied. Scene A, config,
        // scene B, config gives a record with A and then one with A and B; scenes after the last
        // config are not stored.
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
        if (++scenes > kMaxScenesPerReply) {
          cut = true;
          continue;
        }
        // A new scene replaces the one before it, so a config merges only the latest scene ahead
        // of it, or none when no scene has come yet.
        work.emplace();
        ReadSceneHeader(doc, &*work);
        readLayers(&*work, false);
      } else if (name == u"config") {
        if (++configs > kMaxConfigsPerReply) {
          cut = true;
          continue;
        }
        MediaServerInfo config;
        const bool known = ReadConfig(doc, &config);
        MediaServerInfo after;
        // A server without a cached record yields no update.
        if (cache.MergeCurrentInfo(ip, config, known, work, &after))
          updates.push_back({ReplyUpdate::kCurrentInfo, after, work.value_or(ServerScene{})});
      }
    }
  }
  if (cut)
    qCWarning(lcDevice,
              "media server %s: reply cut to %zu scenes, %zu layers a scene, %zu layers and %zu config elements",
              qPrintable(ip), kMaxScenesPerReply, kMaxLayersPerScene, kMaxLayersPerReply, kMaxConfigsPerReply);
  return updates;
}

void ParsePresetOperate(const std::uint8_t* bytes, std::size_t count, const PresetOperateHandler& handler) {
  if (!bytes || !count) return;
  CXmlDoc doc(FromNarrow(std::string_view(reinterpret_cast<const char*>(bytes), count)).toStdU16String());
  if (!doc.FindElement(u"Preset_operate")) return;
  std::size_t operations = 0;
  // Preset_operate is not entered: the operations are read from the elements after it on the same
  // level. Those include the children of a Preset_operate without an end tag, which the XML reader
  // turns into its following siblings.
  while (doc.FindElement()) {
    const std::u16string name = doc.GetNodeName();
    if (name != u"LoadPreset" && name != u"Take") continue;
    // Counts LoadPreset and Take together, also a LoadPreset whose number is refused below. The
    // first 16 have already been carried out when the 17th ends the message.
    if (++operations > kMaxPresetOperations) {
      // A flood of such messages writes a line at the 1st, 2nd, 4th, 8th... of them.
      static std::atomic<std::uint64_t> cut{0};
      const std::uint64_t n = ++cut;
      if ((n & (n - 1)) == 0)
        qCWarning(lcDevice, "custom device message: only its first %zu preset operations are done (%llu such messages)",
                  kMaxPresetOperations, static_cast<unsigned long long>(n));
      return;
    }
    if (name == u"LoadPreset") {
      const std::int32_t n = ReadInt(doc.GetData());
      // Preset 1 is handed over as 0 and 300 as 299. Data without digits reads as 0 and is dropped
      // here, and an unset handler is skipped.
      if (n >= 1 && n <= 300 && handler.loadPreset) handler.loadPreset(n - 1);
    } else {
      if (handler.take) handler.take();
    }
  }
}

}  // namespace zeb
