#pragma once
// The device side of the media-server page: adding and connecting external
// devices, their connection state, polling, the routing of received bytes to
// the frame reader (media servers) or the "Preset_operate" reader (custom
// devices), the server cache, and the scene browser's requests. It runs on the
// UI thread: the link's data events reach it through the UI queue.
#include <QObject>
#include <QString>

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "devices/protocol/device_table.h"
#include "devices/protocol/media_frames.h"
#include "devices/protocol/media_server_info.h"
#include "platform/messages.h"

class ZEB_ServerScenceDlg;

namespace zeb {

class MediaServerCore : public QObject, public MessageTarget {
  Q_OBJECT
 public:
  explicit MediaServerCore(QObject* parent = nullptr);
  ~MediaServerCore() override;

  bool event(QEvent* e) override;
  LRESULT HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;

  // Where UM_PROJECT_OP goes (the main window).
  void SetOwner(MessageTarget* owner) { owner_ = owner; }
  // The scene browser this page owns (may be null).
  void SetSceneBrowser(ZEB_ServerScenceDlg* browser) { browser_ = browser; }
  // Marks the first active device with that IP text connected or not; its
  // index, -1 when none. The link's state callback calls it.
  int SetLinkState(const QString& ip, bool connected);
  // Installs SetLinkState as the core's link-state hook (for its lifetime).
  void InstallLinkStateHook();

  // Device event 66, after the record's connected flag was written.
  void OnDeviceConnectionChanged(int index);
  // Device event 67.
  void DispatchDeviceData(const std::uint8_t* data, const std::int32_t* count, const char* senderIp);
  // The auto-inquire toggle of a device's tile.
  void SetAutoInquire(int index, bool on);
  // Adds a device at the first free index (its commands left there stay) and
  // connects it 500 ms later; the index, -1 when all are taken.
  int AddDevice(const DeviceRecord& r);
  // Takes the devices of the table as it stands (after a file was loaded or
  // the table cleared) and connects every active one 500 ms later.
  void AdoptTable();
  // Sends command i to every device whose map holds it; then, as its flags
  // say, loads its preset (through the owner) and starts the TAKE after its
  // delay (a later command restarts the wait). False when no device sent it.
  bool SendCommand(int i);
  bool TakePending() const;
  // Whether the device's poll timer runs.
  bool Polling(int index) const;
  // Connects a device now (a click on its tile's state mark).
  void ConnectDevice(int index) {
    if (HasDevice(index)) OpenDevice(index);
  }
  // Removes a device: closes its connection and frees its slot.
  void RemoveDevice(int index);
  bool HasDevice(int index) const { return index >= 0 && index < kDeviceCount && present_[std::size_t(index)]; }

  // A custom device's preset operations (loads and takes) wait in a queue of
  // their own and run a few per wake-up, so the keyboard's and the panel's
  // events queued meanwhile run between them. Each device may ask for
  // kPresetOpsPerSecond a second (kPresetOpsBurst at once); all devices
  // together keep at most kMaxPendingPresetOps waiting. A load of a preset
  // whose load is still waiting (with no take after it) takes that one's
  // place at the end of the queue. What
  // is beyond is dropped, counted, and logged in one line per device a burst.
  static constexpr int kPresetOpsPerSecond = 8;
  static constexpr int kPresetOpsBurst = 16;
  static constexpr std::size_t kMaxPendingPresetOps = 32;
  static constexpr int kPresetOpsPerSlice = 2;
  struct PresetOpStats {
    std::uint64_t queued = 0;
    std::uint64_t run = 0;
    std::uint64_t dropped = 0;
    std::uint64_t coalesced = 0;
    std::uint64_t slices = 0;          // wake-ups that ran operations
    std::size_t pending = 0;           // waiting now
    std::size_t maxPending = 0;        // most waiting at once
    std::size_t maxRunPerSlice = 0;    // most run in one wake-up
    std::uint64_t dropLogLines = 0;    // lines written about drops
  };
  PresetOpStats PresetOps() const;

  MediaServerCache& Cache() { return cache_; }
  const QString& BrowserIp() const { return browserIp_; }

  // Test seams: the delay after a media server connects before it is asked
  // for its state (200 ms), the poll period (10,000 ms).
  static unsigned& ConnectSettleMs();
  static unsigned& PollPeriodMs();
  // The clock of the devices' operation rate (milliseconds, monotonic), and
  // how long after a burst's first drop its log line is written (1,000 ms).
  static std::function<std::int64_t()>& PresetOpClock();
  static unsigned& PresetDropLogMs();

 signals:
  // A device's connected flag may have changed (its tile repaints).
  void DeviceStateChanged(int index);
  // A reply was applied to the cache (for tests and the page's repaint).
  void ReplyApplied(QString ip, int kind);
  // A media server's frame was read, whatever it held (the page comes forward).
  void ReplyReceived(QString ip);

 private:
  void OnTimer(unsigned id);
  void OpenDevice(int index);
  void AskServerState(int index);
  void ReceiveFramedData(const std::uint8_t* data, std::size_t count, const QString& ip);
  // Closes the connection of a server whose stream was refused; the next
  // poll period opens it again.
  void CloseRefused(const QString& ip);
  void ApplyReply(const std::string& payload, const QString& ip);
  void ShowScenes(int index);
  void TakeFromDevice();
  // A custom device's operation: a load of preset (0-based), or a take (-1).
  void QueuePresetOp(int index, int preset);
  bool TakeToken(int index);
  void RunPresetOps();
  void LogPresetDrops();
  void ResetPresetRate(int index);

  MessageTarget* owner_ = nullptr;
  ZEB_ServerScenceDlg* browser_ = nullptr;
  QString browserIp_;
  std::array<bool, kDeviceCount> present_{};     // the device has its tile
  std::array<bool, kDeviceCount> autoInquire_{};
  std::array<bool, kDeviceCount> reopenAtPoll_{};  // closed for a refused stream
  int connectNext_ = -1;
  MediaServerCache cache_;
  // One reader per server: the bytes of two servers never mix in one frame.
  std::map<QString, FrameReader> readers_;
  std::unique_ptr<IdTimers> timers_;
  bool hookInstalled_ = false;

  struct PresetOp {
    int device;
    int preset;  // -1: a take
  };
  std::deque<PresetOp> presetOps_;
  bool presetRunPosted_ = false;
  bool dropLogArmed_ = false;
  std::array<double, kDeviceCount> presetTokens_{};
  std::array<std::int64_t, kDeviceCount> presetRefilled_{};
  std::array<std::uint64_t, kDeviceCount> presetUnlogged_{};
  PresetOpStats presetStats_;
};

}  // namespace zeb
