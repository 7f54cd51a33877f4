#pragma once
// Media-server requests and replies: the request texts, the cached state of
// every server (kept per IP text), the reply parser and the "Preset_operate"
// messages of custom devices.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QString>

namespace zeb {

enum MediaRequestKind : int {
  MSREQ_PLAY = 0,
  MSREQ_PAUSE = 1,
  MSREQ_STOP = 2,
  MSREQ_LAYER_PLAY = 3,
  MSREQ_LAYER_PAUSE = 4,
  MSREQ_LAYER_STOP = 5,
  MSREQ_SWITCH_SCENE = 6,
  MSREQ_CUSTOM = 7,
  MSREQ_GET_ALL_INFO = 9,
  MSREQ_LOOP_PLAY = 10,
  MSREQ_LIST_PLAY = 11,
  MSREQ_LAYER_LOCK = 12,
  MSREQ_LAYER_LOOP = 13,
  MSREQ_VOLUME = 14,
  MSREQ_GET_CURRENT_INFO = 15,
};

// Play states as the server codes them.
enum MediaPlayStatus : std::int32_t { PLAY_STOP = 0, PLAY_PLAYING = 1, PLAY_PAUSE = 2 };

struct ServerLayer {
  static constexpr std::size_t kMaxPicture = 8000;
  std::int32_t posId = 0;
  std::int32_t playStatus = PLAY_STOP;
  bool loopPlay = false;
  bool volumeOn = false;
  std::vector<std::uint8_t> picture;  // at most kMaxPicture bytes
};

struct ServerScene {
  std::int32_t posId = 0;
  QString name;
  bool loopValid = true;
  std::vector<ServerLayer> layers;
};

struct MediaServerInfo {
  std::int32_t playStatus = PLAY_STOP;
  QString currentScene;
  bool loopPlay = false;
  bool listPlay = false;
  bool locked = false;
  bool autoPlay = false;
  std::vector<ServerScene> scenes;
  QString ip;
};

// The request text of a kind (empty for MSREQ_CUSTOM, 8 and unknown kinds).
// Values are inserted as they are.
QString BuildMediaServerRequest(int kind, const QString& v1 = {}, const QString& v2 = {});

// What a reply changed, for the scene browser of that server.
struct ReplyUpdate {
  enum Kind { kAllInfo, kCurrentInfo } kind = kAllInfo;
  MediaServerInfo record;  // a copy of the cached record after the change
  ServerScene scene;       // GetCurrentInfo: the reply's scene
};

// The cached state of every media server, by IP text. All uses lock.
class MediaServerCache {
 public:
  // Inserts an empty record for a server that connects; false when one exists.
  bool AddEmptyIfMissing(const QString& ip);
  std::optional<MediaServerInfo> Get(const QString& ip) const;
  bool Contains(const QString& ip) const;
  // A GetAllInfo reply: the record replaces the cached one whole.
  void Store(const MediaServerInfo& record);
  // A GetCurrentInfo reply's config with its scene; false without a record.
  bool MergeCurrentInfo(const QString& ip, const MediaServerInfo& config, bool playStatusKnown,
                        const std::optional<ServerScene>& scene, MediaServerInfo* after);
  // A record sent back by the scene browser; false without a cached record.
  bool MergeFromBrowser(const MediaServerInfo& r);
  std::size_t Size() const;
  // Layers indexed and looked up by the last merge.
  std::uint64_t LastMergeSteps() const;

 private:
  mutable std::mutex mu_;
  std::map<QString, MediaServerInfo> records_;
  std::uint64_t mergeSteps_ = 0;
};

// Beyond any server: a reply's scenes, layers and config elements past these
// are left out (with a log line).
inline constexpr std::size_t kMaxScenesPerReply = 1024;
inline constexpr std::size_t kMaxLayersPerScene = 256;
inline constexpr std::size_t kMaxLayersPerReply = 8192;
inline constexpr std::size_t kMaxConfigsPerReply = 16;

// Parses one reply from the server at `ip` into the cache; returns what was
// stored or merged, in order (nothing for a reply that is not understood).
std::vector<ReplyUpdate> ParseServerReply(const std::string& utf8, const QString& ip, MediaServerCache& cache);

// A custom device's message. LoadPreset n (1..300) asks for preset n - 1;
// Take asks for a take (the handler checks that the panel is ready).
// A device sends one operation or two (a load, a take); the rest of a message
// beyond this many is ignored (with a log line).
inline constexpr std::size_t kMaxPresetOperations = 16;
struct PresetOperateHandler {
  std::function<void(int preset)> loadPreset;
  std::function<void()> take;
};
void ParsePresetOperate(const std::uint8_t* bytes, std::size_t count, const PresetOperateHandler& handler);

// Pairs of hexadecimal digits (either case) to bytes, at most `limit` bytes;
// an odd last digit is ignored, any other character reads as 0.
std::vector<std::uint8_t> HexPairsToBytes(std::u16string_view text, std::size_t limit);

}  // namespace zeb
