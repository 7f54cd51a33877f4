// The device side of the media-server page (see the header).
#include "devices/media_server_core.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

#include "core/log.h"
#include "core/panel/take.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "devices/device_commands.h"
#include "devices/device_ids.h"
#include "ui/shell_messages.h"
#include "devices/server_scenes_dlg.h"
#include "link/link.h"

namespace zeb {

// Returns a reference to a function-local static, so a caller can change the delay by assignment.
// The value is read when a media server connects, so a change applies from the next connection on.
unsigned& MediaServerCore::ConnectSettleMs() {
  static unsigned ms = 200;
  return ms;
}

// Read each time a poll timer is set. A timer that already runs keeps its period until it is set
// again.
unsigned& MediaServerCore::PollPeriodMs() {
  static unsigned ms = 10000;
  return ms;
}

// The default clock starts counting at its first call, so its values mean something only as
// differences. A replaced clock that runs behind the stored stamps gives no new tokens until it
// has passed them, see TakeToken.
std::function<std::int64_t()>& MediaServerCore::PresetOpClock() {
  static std::function<std::int64_t()> clock = [] {
    static QElapsedTimer since = [] {
      QElapsedTimer t;
      t.start();
      return t;
    }();
    return std::int64_t(since.elapsed());
  };
  return clock;
}

unsigned& MediaServerCore::PresetDropLogMs() {
  static unsigned ms = 1000;
  return ms;
}

// The device table is shared and not owned by this object, so records may come in marked active
// from before. They are switched off here because no place is present yet; their commands stay.
MediaServerCore::MediaServerCore(QObject* parent) : QObject(parent) {
  timers_ = std::make_unique<IdTimers>(this, [this](unsigned id) { OnTimer(id); });
  for (DeviceRecord& r : GetDeviceTable()) r.active = false;
  for (int i = 0; i < kDeviceCount; ++i) ResetPresetRate(i);
}

// The hook's lambda holds this pointer, so it must not outlive the object. An object that never
// installed the hook leaves the seam as it is.
MediaServerCore::~MediaServerCore() {
  if (hookInstalled_) CurrentSeams().setDeviceLinkState = nullptr;
}

// What is not a message must reach QObject::event, which also runs the queued calls RunPresetOps
// is posted with.
bool MediaServerCore::event(QEvent* e) { return DeliverMessageEvent(this, e) || QObject::event(e); }

void MediaServerCore::InstallLinkStateHook() {
  CurrentSeams().setDeviceLinkState = [this](const QString& ip, bool connected) { return SetLinkState(ip, connected); };
  hookInstalled_ = true;
}

// Only writes the flag: no signal, timer or request follows from here. Those come from
// OnDeviceConnectionChanged, which has to be called with the returned index afterwards.
int MediaServerCore::SetLinkState(const QString& ip, bool connected) {
  DeviceTable& t = GetDeviceTable();
  const QByteArray narrow = ip.toLatin1();
  for (int i = 0; i < kDeviceCount; ++i) {
    DeviceRecord& r = t[std::size_t(i)];
    if (r.active && narrow == QByteArray(r.ip)) {
      r.connected = connected;
      return i;
    }
  }
  return -1;
}

LRESULT MediaServerCore::HandleMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case UM_ADD_DEVICE:
      // The sender's record is copied field by field before AddDevice returns, so the pointer has
      // to stay valid only during the call.
      if (wParam) AddDevice(*reinterpret_cast<const DeviceRecord*>(wParam));
      return 0;
    case UM_SEND_SERVER_REQUEST: {
      const auto* text = reinterpret_cast<const QString*>(wParam);
      const auto* ip = reinterpret_cast<const QString*>(lParam);
      if (text && ip) SendFramedMessage(*text, ip->toLatin1().constData(), DATA_TEXT);
      return 0;
    }
    case UM_UPDATE_SERVER_INFO:
      if (wParam) cache_.MergeFromBrowser(*reinterpret_cast<const MediaServerInfo*>(wParam));
      return 0;
    case UM_DEVICE_AUTO_INQUIRE:
      SetAutoInquire(int(wParam), lParam != 0);
      return 0;
    case UM_DEVICE_SHOW_SCENES:
      ShowScenes(int(wParam));
      return 0;
    default:
      return 0;
  }
}

// A place is free by present_, not by the record's active flag. The commands of the incoming
// record are not copied, since the map of the chosen place is kept.
int MediaServerCore::AddDevice(const DeviceRecord& in) {
  int index = -1;
  for (int i = 0; i < kDeviceCount; ++i)
    if (!present_[std::size_t(i)]) {
      index = i;
      break;
    }
  if (index < 0) {
    qCInfo(lcDevice, "external device %s not added: all %d places are taken", in.ip, kDeviceCount);
    return -1;
  }
  DeviceRecord& r = GetDeviceTable()[std::size_t(index)];
  std::memcpy(r.ip, in.ip, sizeof r.ip);
  // The copy takes the whole array, so a text that fills it would have no end. The forced last
  // zero keeps later reads of r.ip as a C string inside the array.
  r.ip[sizeof r.ip - 1] = 0;
  r.name = in.name;
  r.port = in.port;
  r.type = in.type;
  std::memcpy(r.localIp, in.localIp, sizeof r.localIp);
  r.localIp[sizeof r.localIp - 1] = 0;
  r.localPort = in.localPort;
  r.protocol = in.protocol;
  r.active = true;
  r.connected = false;
  present_[std::size_t(index)] = true;
  // The new tile's auto-inquire toggle starts off, and so does the polling.
  autoInquire_[std::size_t(index)] = false;
  // RemoveDevice leaves the poll timer of its place running, and OnTimer ignores it while the
  // place is empty. Without this the new device would inherit that polling.
  timers_->Kill(IDT_DEVICE_POLL + unsigned(index));
  ResetPresetRate(index);
  connectNext_ = index;
  timers_->Set(IDT_OPEN_DEVICE, 500);
  return index;
}

void MediaServerCore::AdoptTable() {
  for (int i = 0; i < kDeviceCount; ++i) {
    const bool active = GetDeviceTable()[std::size_t(i)].active;
    // Bytes of a half-received frame must not be joined to a later connection's data, so the
    // reader of a place that is given up goes too.
    if (!active && present_[std::size_t(i)]) readers_.erase(QString::fromLatin1(GetDeviceTable()[std::size_t(i)].ip));
    present_[std::size_t(i)] = active;
    // Every tile is made anew with its auto-inquire toggle off: no device polls.
    autoInquire_[std::size_t(i)] = false;
    timers_->Kill(IDT_DEVICE_POLL + unsigned(i));
    reopenAtPoll_[std::size_t(i)] = false;
    ResetPresetRate(i);
  }
  // The coming pass opens all active devices, so a single open still waiting from AddDevice is
  // called off.
  connectNext_ = -1;
  timers_->Kill(IDT_OPEN_DEVICE);
  timers_->Set(IDT_RECONNECT_DEVICES, 500);
}

void MediaServerCore::RemoveDevice(int index) {
  // An empty place or an index out of range is ignored, which lets a caller run over all indexes.
  // The record keeps its address and commands; only the flags, the link and the reader go.
  if (!HasDevice(index)) return;
  DeviceRecord& r = GetDeviceTable()[std::size_t(index)];
  LinkCloseDevice(r.ip);
  r.active = false;
  r.connected = false;
  present_[std::size_t(index)] = false;
  reopenAtPoll_[std::size_t(index)] = false;
  readers_.erase(QString::fromLatin1(r.ip));
}

bool MediaServerCore::SendCommand(int i) {
  bool sent = false;
  for (const DeviceRecord& r : GetDeviceTable()) {
    const auto it = r.commands.find(i);
    if (it == r.commands.end()) continue;
    const DeviceCommand& c = it->second;
    // The call stands left of the || on purpose: the other way round, the first success would keep
    // the command from all later devices.
    sent = SendDeviceCommand(r, c) || sent;
    // Presets count from 1 in a command and from 0 in the message: 1 is sent as 0 and 300 as 299.
    // The load does not depend on whether the send succeeded.
    if ((c.flags & 2) && c.preset >= 1 && c.preset <= 300 && owner_)
      SendMessage(owner_, UM_PROJECT_OP, WPARAM(PRJOP_LOAD_PRESET), LPARAM(c.preset - 1));
    // The delay is in seconds: 1.5 gives 1500 ms, and a negative one counts as 0. All devices
    // share this one timer, so the last one with the flag sets the wait.
    if (c.flags & 1) timers_->Set(IDT_COMMAND_TAKE, unsigned(std::max(0.0f, c.delay) * 1000.0f));
  }
  return sent;
}

bool MediaServerCore::TakePending() const { return timers_->IsSet(IDT_COMMAND_TAKE); }

bool MediaServerCore::Polling(int index) const {
  return index >= 0 && index < kDeviceCount && timers_->IsSet(IDT_DEVICE_POLL + unsigned(index));
}

// The first three timers are meant to fire once, so each is killed before its work is done.
// Killing it afterwards would also stop a timer which that work had set anew.
void MediaServerCore::OnTimer(unsigned id) {
  if (id == IDT_COMMAND_TAKE) {
    timers_->Kill(IDT_COMMAND_TAKE);
    TakeFromDevice();
    return;
  }
  if (id == IDT_OPEN_DEVICE) {
    timers_->Kill(IDT_OPEN_DEVICE);
    // The device may have been removed during the wait, and connectNext_ may be -1; HasDevice
    // covers both.
    if (HasDevice(connectNext_)) OpenDevice(connectNext_);
    connectNext_ = -1;
    return;
  }
  if (id == IDT_RECONNECT_DEVICES) {
    timers_->Kill(IDT_RECONNECT_DEVICES);
    for (int i = 0; i < kDeviceCount; ++i)
      if (HasDevice(i) && GetDeviceTable()[std::size_t(i)].active) OpenDevice(i);
    return;
  }
  if (id >= IDT_DEVICE_POLL && id < IDT_DEVICE_POLL + kDeviceCount) {
    const int index = int(id - IDT_DEVICE_POLL);
    // After a refused stream the first tick opens the connection again instead of asking for data.
    // The timer was then set by CloseRefused, so it ends here unless auto-inquire wants it to go
    // on.
    if (reopenAtPoll_[std::size_t(index)]) {
      reopenAtPoll_[std::size_t(index)] = false;
      if (!autoInquire_[std::size_t(index)]) timers_->Kill(id);
      if (HasDevice(index) && !GetDeviceTable()[std::size_t(index)].connected) {
        qCInfo(lcDevice, "media server %s: connecting again", GetDeviceTable()[std::size_t(index)].ip);
        OpenDevice(index);
      }
      return;
    }
    // The timer is the device's own: it asks that server alone.
    const DeviceRecord& r = GetDeviceTable()[std::size_t(index)];
    if (!HasDevice(index) || !r.connected || r.type != DEVICE_MEDIA_SERVER) return;
    const QString text = BuildMediaServerRequest(MSREQ_GET_CURRENT_INFO);
    const QString ip = QString::fromLatin1(r.ip);
    // The message carries the addresses of two locals, so it has to be handled before this call
    // returns; a posted message would find them gone.
    SendMessage(this, UM_SEND_SERVER_REQUEST, WPARAM(&text), LPARAM(&ip));
  }
}

// For UDP the result of the open is the state, and it is reported at once. For TCP nothing is set
// here: the state arrives through SetLinkState and OnDeviceConnectionChanged.
void MediaServerCore::OpenDevice(int index) {
  DeviceRecord& r = GetDeviceTable()[std::size_t(index)];
  // The link takes 16-bit ports: a larger one would reach another port.
  if (r.port < 0 || r.port > 65535 || r.localPort < 0 || r.localPort > 65535) {
    // For example, 70000 cut to 16 bits would become port 4464.
    qCWarning(lcDevice, "external device %s not connected: port %d or local port %d is outside 0..65535", r.ip,
              int(r.port), int(r.localPort));
    r.connected = false;
    OnDeviceConnectionChanged(index);
    return;
  }
  const std::uint8_t ok = LinkOpenDevice(r.ip, std::uint16_t(r.port), r.protocol == DEVICE_TCP ? 1 : 0, r.localIp,
                                         std::uint16_t(r.localPort), true);
  if (r.protocol == DEVICE_UDP) {
    r.connected = ok != 0;
    OnDeviceConnectionChanged(index);
  }
}

// The signal goes out before the type check, so the tiles of custom devices repaint too. Polling
// and the first request concern media servers alone.
void MediaServerCore::OnDeviceConnectionChanged(int index) {
  if (!HasDevice(index)) return;
  emit DeviceStateChanged(index);
  const DeviceRecord& r = GetDeviceTable()[std::size_t(index)];
  if (r.type != DEVICE_MEDIA_SERVER) return;
  const unsigned pollId = IDT_DEVICE_POLL + unsigned(index);
  if (!r.connected) {
    timers_->Kill(pollId);
    return;
  }
  // The server is given a moment before it is asked; the UI thread goes on.
  QTimer::singleShot(ConnectSettleMs(), this, [this, index] { AskServerState(index); });
  if (autoInquire_[std::size_t(index)])
    timers_->Set(pollId, PollPeriodMs());
  else
    timers_->Kill(pollId);
}

// Runs after the settle delay, so the device may be gone or disconnected again by now. A visible
// browser on this server does the asking itself; otherwise the request for all data is sent
// directly.
void MediaServerCore::AskServerState(int index) {
  if (!HasDevice(index)) return;
  const DeviceRecord& r = GetDeviceTable()[std::size_t(index)];
  if (!r.connected) return;
  const QString ip = QString::fromLatin1(r.ip);
  cache_.AddEmptyIfMissing(ip);
  if (browser_ && browser_->isVisible() && browserIp_ == ip) {
    if (auto rec = cache_.Get(ip)) browser_->SetServerInfo(*rec);
    browser_->OnPlaybackButton(ZEB_ServerScenceDlg::kSyncButton);
    return;
  }
  SendFramedMessage(BuildMediaServerRequest(MSREQ_GET_ALL_INFO), r.ip, DATA_TEXT);
}

// The timer may run while the device is not connected: OnTimer then skips the request, and a
// disconnect kills the timer while the wish stays in autoInquire_ for the next connection.
void MediaServerCore::SetAutoInquire(int index, bool on) {
  if (!HasDevice(index)) return;
  autoInquire_[std::size_t(index)] = on;
  const unsigned pollId = IDT_DEVICE_POLL + unsigned(index);
  if (on)
    timers_->Set(pollId, PollPeriodMs());
  else
    timers_->Kill(pollId);
}

// The loop does not stop at the first match: all active devices with the sender's address get the
// data, each read by its own type. Empty or incomplete calls are dropped.
void MediaServerCore::DispatchDeviceData(const std::uint8_t* data, const std::int32_t* count, const char* senderIp) {
  if (!data || !count || *count <= 0 || !senderIp) return;
  const QByteArray sender(senderIp);
  for (int i = 0; i < kDeviceCount; ++i) {
    const DeviceRecord& r = GetDeviceTable()[std::size_t(i)];
    if (!r.active || sender != QByteArray(r.ip)) continue;
    if (r.type == DEVICE_MEDIA_SERVER) {
      // What was still on its way from a stream that was refused is dropped.
      if (reopenAtPoll_[std::size_t(i)]) continue;
      ReceiveFramedData(data, std::size_t(*count), QString::fromLatin1(r.ip));
    } else if (r.type == DEVICE_CUSTOM) {
      PresetOperateHandler h;
      // The parser's callbacks only queue, so a packet with many operations does not hold up the
      // UI thread with preset loads.
      h.loadPreset = [this, i](int preset) { QueuePresetOp(i, preset); };
      h.take = [this, i] { QueuePresetOp(i, -1); };
      ParsePresetOperate(data, std::size_t(*count), h);
    }
  }
}

void MediaServerCore::ResetPresetRate(int index) {
  presetTokens_[std::size_t(index)] = kPresetOpsBurst;
  presetRefilled_[std::size_t(index)] = PresetOpClock()();
}

// A token bucket: time refills it up to the burst size, and each operation costs one token. From
// empty, 250 ms give 250 * 8 / 1000 = 2 tokens; after two seconds it is full at 16. Fractions are
// kept between calls.
bool MediaServerCore::TakeToken(int index) {
  const std::int64_t now = PresetOpClock()();
  double& tokens = presetTokens_[std::size_t(index)];
  std::int64_t& refilled = presetRefilled_[std::size_t(index)];
  if (now > refilled) {
    tokens = std::min<double>(kPresetOpsBurst, tokens + double(now - refilled) * kPresetOpsPerSecond / 1000.0);
    refilled = now;
  }
  if (tokens < 1.0) return false;
  tokens -= 1.0;
  return true;
}

void MediaServerCore::QueuePresetOp(int index, int preset) {
  if (preset >= 0) {
    // The same load still waiting with no take after it: it moves to the end
    // (a load covers what it loaded before), and the queue grows by nothing.
    for (auto it = presetOps_.rbegin(); it != presetOps_.rend() && it->preset >= 0; ++it)
      if (it->preset == preset) {
        // next(it).base() is the forward iterator to the very element it points at. With loads 3,
        // 9 waiting, a new 3 leaves 9, 3. With 3, take, 9 the search stops at the take and 3 is
        // queued again.
        presetOps_.erase(std::next(it).base());
        presetOps_.push_back({index, preset});
        ++presetStats_.coalesced;
        return;
      }
  }
  // The order matters: a full queue drops the operation without costing the device a token. A
  // merged load, handled above, costs none either.
  if (presetOps_.size() >= kMaxPendingPresetOps || !TakeToken(index)) {
    ++presetStats_.dropped;
    // The first unlogged drop arms one timer for all devices; later drops are only counted until
    // LogPresetDrops has run.
    if (presetUnlogged_[std::size_t(index)]++ == 0 && !dropLogArmed_) {
      dropLogArmed_ = true;
      QTimer::singleShot(PresetDropLogMs(), this, [this] { LogPresetDrops(); });
    }
    return;
  }
  presetOps_.push_back({index, preset});
  ++presetStats_.queued;
  presetStats_.maxPending = std::max(presetStats_.maxPending, presetOps_.size());
  if (!presetRunPosted_) {
    presetRunPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { RunPresetOps(); }, Qt::QueuedConnection);
  }
}

// The flag is cleared first, so an operation queued while this runs can post the next wake-up; the
// check at the end then avoids posting a second one. Five waiting operations take three wake-ups:
// 2, 2 and 1.
void MediaServerCore::RunPresetOps() {
  presetRunPosted_ = false;
  std::size_t ran = 0;
  while (!presetOps_.empty() && ran < std::size_t(kPresetOpsPerSlice)) {
    const PresetOp op = presetOps_.front();
    // Taken out before it runs, so a nested call of this method cannot run it a second time.
    presetOps_.pop_front();
    ++ran;
    ++presetStats_.run;
    // A device removed meanwhile asks for nothing any more.
    if (!HasDevice(op.device)) continue;
    if (op.preset < 0)
      TakeFromDevice();
    else if (owner_)
      SendMessage(owner_, UM_PROJECT_OP, WPARAM(PRJOP_LOAD_PRESET), LPARAM(op.preset));
  }
  if (ran) ++presetStats_.slices;
  presetStats_.maxRunPerSlice = std::max(presetStats_.maxRunPerSlice, ran);
  // The rest waits for the next wake-up: what the event loop holds runs first.
  if (!presetOps_.empty() && !presetRunPosted_) {
    presetRunPosted_ = true;
    QMetaObject::invokeMethod(this, [this] { RunPresetOps(); }, Qt::QueuedConnection);
  }
}

void MediaServerCore::LogPresetDrops() {
  dropLogArmed_ = false;
  for (int i = 0; i < kDeviceCount; ++i) {
    // A reference, so that setting it to 0 below starts the count of the next burst.
    std::uint64_t& n = presetUnlogged_[std::size_t(i)];
    if (!n) continue;
    ++presetStats_.dropLogLines;
    qCWarning(lcDevice,
              "custom device %s: %llu preset operations dropped (each device %d a second, %d at once; %zu waiting "
              "from all devices at most)",
              GetDeviceTable()[std::size_t(i)].ip, static_cast<unsigned long long>(n), kPresetOpsPerSecond,
              kPresetOpsBurst, kMaxPendingPresetOps);
    n = 0;
  }
}

MediaServerCore::PresetOpStats MediaServerCore::PresetOps() const {
  PresetOpStats s = presetStats_;
  s.pending = presetOps_.size();
  return s;
}

// The reader is made with the server's first bytes and kept between calls, so a frame may arrive
// in pieces. Refused() is asked only after Feed has returned, because CloseRefused destroys the
// reader.
void MediaServerCore::ReceiveFramedData(const std::uint8_t* data, std::size_t count, const QString& ip) {
  FrameReader& reader = readers_[ip];
  reader.Feed(data, count, [this, &ip](const std::string& payload) { ApplyReply(payload, ip); });
  if (reader.Refused()) CloseRefused(ip);
}

void MediaServerCore::CloseRefused(const QString& ip) {
  readers_.erase(ip);
  const QByteArray narrow = ip.toLatin1();
  for (int i = 0; i < kDeviceCount; ++i) {
    DeviceRecord& r = GetDeviceTable()[std::size_t(i)];
    if (!HasDevice(i) || !r.active || narrow != QByteArray(r.ip)) continue;
    qCWarning(lcDevice, "media server %s: %u bad frames in a row, connection closed until the next poll", r.ip,
              FrameReader::kMaxBadFrames);
    LinkCloseDevice(r.ip);
    r.connected = false;
    OnDeviceConnectionChanged(i);
    // Must follow OnDeviceConnectionChanged, which kills the poll timer of a disconnected server.
    // Set earlier, the timer that reopens the connection would be lost.
    reopenAtPoll_[std::size_t(i)] = true;
    timers_->Set(IDT_DEVICE_POLL + unsigned(i), PollPeriodMs());
    return;
  }
}

// ReplyReceived goes out even when the payload gave no update. The browser is fed only if it was
// last opened for this server, hidden or not.
void MediaServerCore::ApplyReply(const std::string& payload, const QString& ip) {
  const std::vector<ReplyUpdate> updates = ParseServerReply(payload, ip, cache_);
  emit ReplyReceived(ip);
  for (const ReplyUpdate& u : updates) {
    if (browser_ && browserIp_ == ip) {
      if (u.kind == ReplyUpdate::kAllInfo)
        browser_->SetServerInfo(u.record);
      else
        browser_->UpdateCurrentInfo(u.record, u.scene);
    }
    emit ReplyApplied(ip, int(u.kind));
  }
}

// Without a cached record nothing changes, not even browserIp_, so the browser goes on following
// its former server.
void MediaServerCore::ShowScenes(int index) {
  if (!HasDevice(index) || !browser_) return;
  const QString ip = QString::fromLatin1(GetDeviceTable()[std::size_t(index)].ip);
  auto rec = cache_.Get(ip);
  if (!rec) return;
  browserIp_ = ip;
  browser_->SetServerInfo(*rec);
  browser_->ShowPanel(true);
}

// While the panel is not ready the take is dropped, not put off.
void MediaServerCore::TakeFromDevice() {
  CSystemContext& c = GetSystemContext();
  if (!c.panelReady) return;
  SendAwaitedTake(TakeMode::TakeOrCut, TransitionTenths(c.transitionTime));
}

}  // namespace zeb
