// The simulator's media server (see the header). Its frame code is its own.
#include "sim/media_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace zeb::sim {
namespace {

// Works bit by bit on the reflected polynomial: the subtraction turns the low bit into an all-ones
// or all-zeros mask, so no branch is needed. The inversion on entry undoes the one on exit, so an
// earlier result can be passed as crc to continue a sum.
uint32_t Crc32(const uint8_t* d, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= d[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Highest byte first, as PNG wants its numbers: 0x01020304 is appended as 01 02 03 04.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  for (int s = 24; s >= 0; s -= 8) v.push_back(uint8_t(x >> s));
}

// The length counts the data alone, but the CRC covers the type and the data, so both are joined
// in body before summing. type must point to at least four characters.
void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
  Put32(png, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Put32(png, Crc32(body.data(), body.size()));
}

// A 32 x 18 picture (uncompressed deflate): a colour by scene and layer with a
// lighter diagonal band, as a thumbnail of a clip.
std::vector<uint8_t> Picture(int scene, int layer) {
  const int w = 32, h = 18;
  const uint8_t base[6][3] = {{0xC0, 0x40, 0x30}, {0x30, 0x90, 0xD0}, {0x40, 0xB0, 0x50},
                              {0xD0, 0xA0, 0x20}, {0x90, 0x50, 0xC0}, {0x30, 0xB0, 0xB0}};
  // Neighbouring layers of a scene get different colours, and the six repeat: scene 1, layer 5
  // gives 7 % 6 = 1, the second colour.
  const uint8_t* c = base[(scene * 2 + layer) % 6];
  std::vector<uint8_t> raw;
  for (int y = 0; y < h; ++y) {
    // Each PNG row starts with a filter byte; 0 means the pixel bytes follow unchanged.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      // The band moves two pixels right per row and is seven wide: row 5 has its centre at x = 10
      // and covers x 7 to 13.
      const bool band = std::abs(x - 2 * y) < 4;
      // The cap keeps a bright channel from wrapping round to dark: 0xD0 + 80 is 288 and becomes
      // 255.
      for (int k = 0; k < 3; ++k) raw.push_back(band ? uint8_t(std::min(255, c[k] + 80)) : c[k]);
    }
  }
  // Two zlib header bytes, then one final stored block with its length and the complement, both
  // low byte first. The 18 rows of 97 bytes make 1746 = 0x06D2, so D2 06 2D F9. A stored block
  // holds at most 65535 bytes; a larger picture would need several.
  std::vector<uint8_t> z = {0x78, 0x01, 0x01, uint8_t(raw.size()), uint8_t(raw.size() >> 8),
                            uint8_t(~raw.size()), uint8_t(~raw.size() >> 8)};
  z.insert(z.end(), raw.begin(), raw.end());
  // Adler-32 of the uncompressed bytes, which ends the zlib stream. It is written high byte first,
  // unlike the block length above.
  uint32_t a = 1, b = 0;
  for (uint8_t x : raw) {
    a = (a + x) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  Put32(ihdr, w);
  Put32(ihdr, h);
  // Eight bits per channel, RGB without alpha, then the standard compression and filter methods
  // and no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

std::string HexText(const std::vector<uint8_t>& d) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  for (uint8_t x : d) {
    s += digits[x >> 4];
    s += digits[x & 15];
  }
  return s;
}

const char* Status(int s) { return s == 1 ? "PLAYING" : s == 2 ? "PAUSE" : "STOP"; }
const char* Bool(bool b) { return b ? "true" : "false"; }

// The value of `type= "name" value = "..."` in a request, or of attribute `cmd`.
std::string Param(const std::string& text, const std::string& name) {
  // The spaces are part of the match, so a request that spaces this differently yields an empty
  // value, just as a missing parameter does.
  const std::string key = "type= \"" + name + "\" value = \"";
  auto at = text.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  const auto end = text.find('"', at);
  return end == std::string::npos ? std::string() : text.substr(at, end - at);
}

std::string Cmd(const std::string& text) {
  const std::string key = "cmd=\"";
  auto at = text.find(key);
  if (at == std::string::npos) return {};
  at += key.size();
  const auto end = text.find('"', at);
  return end == std::string::npos ? std::string() : text.substr(at, end - at);
}

}  // namespace

// Splits at the last colon and writes the two results only once both halves have passed, so a
// failed call leaves them as they were.
bool ParseIpPort(const std::string& text, std::string* ip, uint16_t* port) {
  const auto colon = text.rfind(':');
  in_addr a{};
  if (colon == std::string::npos || inet_pton(AF_INET, text.substr(0, colon).c_str(), &a) != 1) return false;
  char* end = nullptr;
  const long p = std::strtol(text.c_str() + colon + 1, &end, 10);
  // A character left after the number, as in "7000x", fails the check on *end; an empty port
  // parses as 0 and fails the range.
  if (!end || *end || p <= 0 || p > 65535) return false;
  *ip = text.substr(0, colon);
  *port = uint16_t(p);
  return true;
}

bool ParseMediaArg(const std::string& text, MediaConfig* out, std::string* err) {
  if (ParseIpPort(text, &out->ip, &out->port)) return true;
  *err = "bad --media " + text + " (IP:PORT)";
  return false;
}

MediaServer::MediaServer(MediaConfig cfg, LogFn log) : cfg_(std::move(cfg)), log_(std::move(log)) {
  // Sized for 100 layers whatever the configuration says, because Control can raise the layer
  // count to 100 later and requests are checked against 100, not against cfg_.layers.
  layerStatus_.assign(100, 1);
  layerLoop_.assign(100, true);
  layerVolume_.assign(100, true);
}

MediaServer::~MediaServer() { Stop(); }

bool MediaServer::Start(std::string* err) {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int on = 1;
  // Lets a restarted server bind its port again while old connections still linger in TIME_WAIT.
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(cfg_.port);
  inet_pton(AF_INET, cfg_.ip.c_str(), &a.sin_addr);
  // A failed socket() is caught here too: the test on listen_ comes first, so bind and listen are
  // not tried on -1.
  if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listen_, 4) != 0) {
    if (err) *err = "media server cannot listen on " + cfg_.ip + ":" + std::to_string(cfg_.port);
    if (listen_ >= 0) close(listen_);
    listen_ = -1;
    return false;
  }
  // With port 0 the system picks a free port, so the real one is read back for Port().
  socklen_t len = sizeof a;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  return true;
}

// The thread is joined before the descriptors are closed, since Run polls and reads them until it
// sees stop_. A repeated call finds no thread and descriptors of -1, which makes it suitable for
// the destructor as well.
void MediaServer::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (client_ >= 0) close(client_);
  client_ = -1;
  if (listen_ >= 0) close(listen_);
  listen_ = -1;
}

void MediaServer::Run() {
  while (!stop_) {
    // The client's entry is polled only while there is one. The 50 ms timeout bounds how long an
    // idle loop takes to notice stop_.
    pollfd p[2] = {{listen_, POLLIN, 0}, {client_.load(), POLLIN, 0}};
    const int n = poll(p, client_ >= 0 ? 2 : 1, 50);
    if (n <= 0) continue;
    if (p[0].revents & POLLIN) {
      const int c = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
      if (c >= 0) {
        // One client at a time: a new connection replaces the old one, and the old one's partial
        // frame is thrown away so that it can't be joined to the new client's bytes.
        std::lock_guard<std::mutex> lock(mu_);
        if (client_ >= 0) close(client_);
        client_ = c;
        in_.clear();
      }
    }
    if (client_ >= 0 && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      uint8_t buf[4096];
      const ssize_t got = read(client_, buf, sizeof buf);
      // Zero means the peer has closed and a negative result is an error; either way the client is
      // dropped and the listener goes on.
      if (got <= 0) {
        std::lock_guard<std::mutex> lock(mu_);
        close(client_);
        client_ = -1;
        continue;
      }
      in_.insert(in_.end(), buf, buf + got);
      // Complete frames: "ZEB", 1, seq, 0, L (LE32), header sum, L - 1 bytes, payload sum.
      for (;;) {
        // Skips to the next marker. Without one, up to two bytes stay, as they may be the start of
        // a marker split between reads: "xxZE" keeps "ZE".
        size_t at = 0;
        while (at + 3 <= in_.size() && std::memcmp(&in_[at], "ZEB", 3) != 0) ++at;
        in_.erase(in_.begin(), in_.begin() + long(at));
        if (in_.size() < 11) break;
        const uint32_t l = uint32_t(in_[6]) | uint32_t(in_[7]) << 8 | uint32_t(in_[8]) << 16 | uint32_t(in_[9]) << 24;
        uint8_t hs = 0;
        for (int i = 3; i < 10; ++i) hs = uint8_t(hs + in_[size_t(i)]);
        // A bad header costs only its first byte, so the search can still find a real frame that
        // starts inside it. The limit of 16 MiB keeps a wild length from making the loop wait for
        // bytes that won't come.
        if (l == 0 || l > (1u << 24) || hs != in_[10]) {
          in_.erase(in_.begin());
          continue;
        }
        // L counts the payload and its sum byte, so a frame is L + 11 bytes: the payload "abc" has
        // L = 4, fills 15 bytes and has its sum at index 14.
        if (in_.size() < size_t(l) + 11) break;
        uint8_t ps = 0;
        for (size_t i = 11; i < 10 + size_t(l); ++i) ps = uint8_t(ps + in_[i]);
        const bool good = ps == in_[10 + size_t(l)];
        const std::string text(in_.begin() + 11, in_.begin() + 10 + long(l));
        const std::vector<uint8_t> raw(in_.begin(), in_.begin() + 11 + long(l));
        // The frame leaves the buffer before its sum is acted on, so one with a bad payload sum is
        // skipped whole, unlogged and unanswered.
        in_.erase(in_.begin(), in_.begin() + 11 + long(l));
        if (good) {
          {
            // The lock ends with this block because OnRequest takes the same non-recursive mutex.
            std::lock_guard<std::mutex> lock(mu_);
            raw_.push_back(raw);
          }
          OnRequest(text);
        }
      }
    }
  }
}

// Each call uses up a sequence number, which wraps from 255 to 0, even if the frame is never sent.
// The header sum covers bytes 3 to 9, so the marker is outside it; the payload has its own sum.
std::vector<uint8_t> MediaServer::Frame(const std::string& text) {
  const uint32_t l = uint32_t(text.size() + 1);
  std::vector<uint8_t> f = {'Z', 'E', 'B', 1, sequence_++, 0, uint8_t(l), uint8_t(l >> 8), uint8_t(l >> 16),
                            uint8_t(l >> 24)};
  uint8_t hs = 0;
  for (int i = 3; i < 10; ++i) hs = uint8_t(hs + f[size_t(i)]);
  f.push_back(hs);
  uint8_t ps = 0;
  for (char c : text) {
    f.push_back(uint8_t(c));
    ps = uint8_t(ps + uint8_t(c));
  }
  f.push_back(ps);
  return f;
}

// Takes no lock; OnRequest and Control call it with mu_ held. Layer states are kept per layer, not
// per scene, so every scene shows the same ones and only the pictures differ. Scene names count
// from 1, posId from 0.
std::string MediaServer::AllInfoReply() {
  std::ostringstream s;
  s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><zebConsole type=\"respons\" ver=\"1\">"
       "<cmdRespons cmd=\"GetAllInfo\">";
  for (int i = 0; i < cfg_.scenes; ++i) {
    s << "<scene name=\"Scene " << (i + 1) << "\" posId=\"" << i << "\" loopUnvalid=\"false\">";
    for (int l = 0; l < cfg_.layers && l < 100; ++l)
      s << "<layer posId=\"" << l << "\" playStatus=\"" << Status(layerStatus_[size_t(l)]) << "\" loopPlay=\""
        << Bool(layerLoop_[size_t(l)]) << "\" volumeOn=\"" << Bool(layerVolume_[size_t(l)]) << "\" picture=\""
        << HexText(Picture(i, l)) << "\"/>";
    s << "</scene>";
  }
  s << "<config playStatus=\"" << Status(playStatus_) << "\" currentScene=\"Scene " << cfg_.current
    << "\" loopPlay=\"" << Bool(loop_) << "\" listPlay=\"" << Bool(list_) << "\" isLocked=\"" << Bool(locked_)
    << "\" isAutoPlay=\"true\"/></cmdRespons></zebConsole>";
  return s.str();
}

// The same state for the current scene alone, without pictures: with current 3 it names "Scene 3"
// and gives posId 2.
std::string MediaServer::CurrentInfoReply() {
  std::ostringstream s;
  s << "<?xml version=\"1.0\"?><zebConsole type=\"respons\" ver=\"1\"><cmdRespons cmd=\"GetCurrentInfo\">"
    << "<scene name=\"Scene " << cfg_.current << "\" posId=\"" << (cfg_.current - 1) << "\">";
  for (int l = 0; l < cfg_.layers && l < 100; ++l)
    s << "<layer posId=\"" << l << "\" playStatus=\"" << Status(layerStatus_[size_t(l)]) << "\" loopPlay=\""
      << Bool(layerLoop_[size_t(l)]) << "\" volumeOn=\"" << Bool(layerVolume_[size_t(l)]) << "\"/>";
  s << "</scene><config playStatus=\"" << Status(playStatus_) << "\" currentScene=\"Scene " << cfg_.current
    << "\" loopPlay=\"" << Bool(loop_) << "\" listPlay=\"" << Bool(list_) << "\" isLocked=\"" << Bool(locked_)
    << "\" isAutoPlay=\"true\"/></cmdRespons></zebConsole>";
  return s.str();
}

// send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer into an
// error result instead of a SIGPIPE that would end the process; the rest of the bytes is then
// dropped.
void MediaServer::Write(const std::vector<uint8_t>& bytes) {
  const int c = client_;
  if (c < 0) return;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(c, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return;
    done += size_t(n);
  }
}

void MediaServer::Reply(const std::string& text) {
  if (hold_) {
    // The text is kept unframed, so it shows the state at the time of the request but gets its
    // sequence number when it is released.
    held_.push_back(text);
    return;
  }
  Write(Frame(text));
}

// Holds mu_ throughout, also while the log callback runs, so the callback must not call Control,
// LogLines or Frames. The two Get requests are answered; the others only change state.
void MediaServer::OnRequest(const std::string& text) {
  std::lock_guard<std::mutex> lock(mu_);
  const std::string line = "MEDIA " + cfg_.ip + " " + text;
  lines_.push_back(line);
  if (log_) log_(line);
  const std::string cmd = Cmd(text);
  // Requests count layers from 1, while the replies count from 0: posId "1" is entry 0. A missing
  // posId reads as 0, becomes -1 and is refused by inRange.
  auto pos = [&] { return std::atoi(Param(text, "posId").c_str()) - 1; };
  auto inRange = [](int p) { return p >= 0 && p < 100; };
  if (cmd == "GetAllInfo") {
    Reply(AllInfoReply());
  } else if (cmd == "GetCurrentInfo") {
    Reply(CurrentInfoReply());
  } else if (cmd == "SwitchScene") {
    // A missing index reads as 0, so it leaves the current scene alone, as one beyond the last
    // scene does.
    const int k = std::atoi(Param(text, "sceneIdx").c_str());
    if (k >= 1 && k <= cfg_.scenes) cfg_.current = k;
  } else if (cmd == "SetPlayStatus") {
    const std::string s = Param(text, "playStatus");
    playStatus_ = s == "PLAYING" ? 1 : s == "PAUSE" ? 2 : 0;
  } else if (cmd == "SetLayerStatus") {
    const std::string s = Param(text, "playStatus");
    if (inRange(pos())) layerStatus_[size_t(pos())] = s == "PLAYING" ? 1 : s == "PAUSE" ? 2 : 0;
  } else if (cmd == "SetLoopPlay") {
    // For this and the other switches, a value other than "true", or none, means off.
    loop_ = Param(text, "loopPlay") == "true";
  } else if (cmd == "SetListPlay") {
    list_ = Param(text, "listPlay") == "true";
  } else if (cmd == "SetLayerLock") {
    locked_ = Param(text, "isLocked") == "true";
  } else if (cmd == "SetLayerLoop") {
    if (inRange(pos())) layerLoop_[size_t(pos())] = Param(text, "loopPlay") == "true";
  } else if (cmd == "SetVolume") {
    if (inRange(pos())) layerVolume_[size_t(pos())] = Param(text, "volumeOn") == "true";
  }
}

std::string MediaServer::Control(const std::string& line) {
  std::istringstream in(line);
  std::string verb, what;
  in >> verb >> what;
  std::lock_guard<std::mutex> lock(mu_);
  // Reads what by reference, so push split can load its count there and use the same check. out is
  // written only on success.
  auto number = [&](int lo, int hi, int* out) {
    long v = std::strtol(what.c_str(), nullptr, 10);
    if (what.empty() || v < lo || v > hi) return false;
    *out = int(v);
    return true;
  };
  if (verb == "scenes") return number(0, 1000, &cfg_.scenes) ? "ok" : "error: scenes 0..1000";
  if (verb == "layers") return number(0, 100, &cfg_.layers) ? "ok" : "error: layers 0..100";
  if (verb == "current") return number(1, 1000, &cfg_.current) ? "ok" : "error: current 1..1000";
  if (verb == "hold") {
    if (what == "on") {
      hold_ = true;
    } else if (what == "off") {
      hold_ = false;
      // Held replies are framed here, in the order of their requests. Holding acts in Reply alone:
      // the pushes below call Write directly and go out even while replies are held.
      for (const std::string& t : held_) Write(Frame(t));
      held_.clear();
    } else {
      return "error: hold on|off";
    }
    return "ok";
  }
  if (verb != "push") return "error: unknown media control " + verb;
  if (client_ < 0) return "error: no client connected";
  if (what == "all") {
    Write(Frame(AllInfoReply()));
  } else if (what == "current") {
    Write(Frame(CurrentInfoReply()));
  } else if (what == "pair") {
    // Both frames are joined first so that they go to Write as one buffer, with consecutive
    // sequence numbers.
    std::vector<uint8_t> both = Frame(AllInfoReply());
    const std::vector<uint8_t> second = Frame(CurrentInfoReply());
    both.insert(both.end(), second.begin(), second.end());
    Write(both);
  } else if (what == "split") {
    int n = 0;
    std::string count;
    in >> count;
    what = count;
    if (!number(1, 1 << 20, &n)) return "error: push split N";
    const std::vector<uint8_t> f = Frame(AllInfoReply());
    // A count beyond the frame's end is cut to its size, which leaves the second write empty.
    const size_t cut = std::min(f.size(), size_t(n));
    Write(std::vector<uint8_t>(f.begin(), f.begin() + long(cut)));
    // The pause gives the first part time to arrive on its own. mu_ stays held, so requests are
    // not handled meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Write(std::vector<uint8_t>(f.begin() + long(cut), f.end()));
  } else if (what == "badsum") {
    std::vector<uint8_t> f = Frame(AllInfoReply());
    // Only the last byte, the payload sum, is changed; the header still checks out, so the
    // receiver gets as far as the payload.
    f.back() = uint8_t(f.back() + 1);
    Write(f);
  } else if (what == "hugel" || what == "zerol") {
    const uint8_t l = what == "hugel" ? 0xFF : 0x00;
    std::vector<uint8_t> f = {'Z', 'E', 'B', 1, sequence_++, 0, l, l, l, l};
    // The header sum is computed correctly over the odd length, so the length is the only thing
    // wrong with the header.
    uint8_t hs = 0;
    for (int i = 3; i < 10; ++i) hs = uint8_t(hs + f[size_t(i)]);
    f.push_back(hs);
    const std::string junk = "<zebConsole><cmdRespons cmd=\"GetAllInfo\"><config/></cmdRespons></zebConsole>";
    f.insert(f.end(), junk.begin(), junk.end());
    Write(f);
  } else {
    return "error: push all|current|pair|split N|badsum|hugel|zerol";
  }
  return "ok";
}

// Returns a copy made under the lock, since the server's thread may append at any moment.
std::vector<std::vector<uint8_t>> MediaServer::Frames() const {
  std::lock_guard<std::mutex> lock(mu_);
  return raw_;
}

std::vector<std::string> MediaServer::LogLines() const {
  std::lock_guard<std::mutex> lock(mu_);
  return lines_;
}

}  // namespace zeb::sim
