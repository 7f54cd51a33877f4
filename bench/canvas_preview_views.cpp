// Live views in real time: eighteen channels fed the simulator's streams at
// 25 fps for 20 s, each drawn into a preview window (an SDL view in a native
// child window) on this thread, against bare libavcodec decoding of the same
// packets. Needs an X display (under Xvfb: xvfb-run -a build/bench/bench_canvas_preview_views).
// Reported: frames presented against frames decoded bare, CPU per presented
// frame against CPU per bare decode, the UI thread's CPU share, resident
// memory before the views, once they are made, and after the 20 s.
// Two bare figures: the packets decoded back to back (each decoder's tables
// and reference pictures stay in the cache), and decoded as they arrive, each
// channel's next packet 40 ms after the one before, asleep in between, as any
// live decoder must (the wake-ups and the cold cache included).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "canvas/sdl_glue.h"
#include "canvas/show_static.h"
#include "canvas/x_shm_picture.h"
#include "core/preview/preview_channel.h"
#include "core/preview/vdec.h"
#include "sim/stream/h264_stream_encoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

using Units = std::vector<std::vector<uint8_t>>;
constexpr int kChannels = 18;
constexpr int kSeconds = 20;
constexpr int kFrames = kSeconds * 25;

const std::vector<Units>& Streams() {
  static std::vector<Units> s = [] {
    std::vector<Units> v;
    for (int i = 0; i < kChannels; ++i) v.push_back(zeb::sim::EncodeTestStream(i + 1, 100));
    return v;
  }();
  return s;
}

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double ResidentMb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

bool EnsureApp() {
  if (!QApplication::instance()) {
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  static const bool sdl = zeb::StartPreviewSdl([](void*) { return 0; });
  return sdl;
}

// libavcodec's decoder opened as the channels open it, nothing else done
// with its pictures.
class BareDecoder {
 public:
  BareDecoder() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    ctx_ = avcodec_alloc_context3(codec);
    ctx_->thread_count = 1;
    ctx_->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(ctx_, codec, nullptr);
  }
  ~BareDecoder() {
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&ctx_);
  }
  BareDecoder(const BareDecoder&) = delete;
  BareDecoder& operator=(const BareDecoder&) = delete;
  // Decodes one access unit; the number of pictures it gave.
  int Decode(const std::vector<uint8_t>& unit) {
    av_new_packet(packet_, int(unit.size()));
    std::memcpy(packet_->data, unit.data(), unit.size());
    avcodec_send_packet(ctx_, packet_);
    av_packet_unref(packet_);
    int pictures = 0;
    while (avcodec_receive_frame(ctx_, frame_) == 0) ++pictures;
    return pictures;
  }

 private:
  AVCodecContext* ctx_ = nullptr;
  AVPacket* packet_ = av_packet_alloc();
  AVFrame* frame_ = av_frame_alloc();
};

void ReportBare(benchmark::State& state, double cpu, int64_t pictures) {
  state.counters["decoded_bare"] = double(pictures);
  state.counters["cpu_us_per_bare_decode"] = pictures ? cpu * 1e6 / double(pictures) : 0;
}

// Bare decoding of the same packets back to back (one decoder per channel,
// kFrames each).
void BareDecode18(benchmark::State& state) {
  Streams();  // encoded before the figures are taken, as for the views
  for (auto _ : state) {
    const double cpu0 = CpuSeconds();
    int64_t pictures = 0;
    for (int i = 0; i < kChannels; ++i) {
      BareDecoder decoder;
      const Units& units = Streams()[size_t(i)];
      for (int f = 0; f < kFrames; ++f) pictures += decoder.Decode(units[size_t(f) % units.size()]);
    }
    ReportBare(state, CpuSeconds() - cpu0, pictures);
  }
}

// Bare decoding as the streams arrive: one thread per channel, each decoding
// its next packet every 40 ms and asleep in between, for the same 20 s.
void BareDecode18RealTime(benchmark::State& state) {
  Streams();
  for (auto _ : state) {
    std::atomic<int64_t> pictures{0};
    const double cpu0 = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int i = 0; i < kChannels; ++i)
      threads.emplace_back([&pictures, start, i] {
        BareDecoder decoder;
        const Units& units = Streams()[size_t(i)];
        for (int f = 0; f < kFrames; ++f) {
          std::this_thread::sleep_until(start + std::chrono::milliseconds(40 * f));
          pictures.fetch_add(decoder.Decode(units[size_t(f) % units.size()]));
        }
      });
    for (auto& t : threads) t.join();
    ReportBare(state, CpuSeconds() - cpu0, pictures.load());
  }
}

// Resident memory of the eighteen decoders alone: opened, then fed the same
// 20 s of packets, each on a thread of its own as in the channels.
void Decoders18Memory(benchmark::State& state) {
  Streams();
  for (auto _ : state) {
    const double resident0 = ResidentMb();
    VdecAttr attr;
    attr.widthMbs = 22;
    attr.heightMbs = 15;
    attr.bufferCount = 16;
    std::vector<VdecHandle> decoders;
    for (int i = 0; i < kChannels; ++i) decoders.push_back(VdecCreate(&attr));
    const double resident1 = ResidentMb();
    std::vector<std::thread> threads;
    for (int i = 0; i < kChannels; ++i)
      threads.emplace_back([&decoders, i] {
        VdecPicture picture;
        const Units& units = Streams()[size_t(i)];
        for (int f = 0; f < kFrames; ++f) {
          const auto& u = units[size_t(f) % units.size()];
          int r = VdecDecodeFrame(decoders[size_t(i)], u.data(), int(u.size()), 0, &picture, 0);
          while (r == VDEC_OK) r = VdecDecodeFrame(decoders[size_t(i)], nullptr, 0, 0, &picture, 0);
        }
      });
    for (auto& t : threads) t.join();
    state.counters["resident_opened_mb"] = resident1 - resident0;
    state.counters["resident_decoding_mb"] = ResidentMb() - resident0;
    for (VdecHandle d : decoders) VdecDestroy(d);
  }
}

void Views18RealTime(benchmark::State& state) {
  if (!EnsureApp()) {
    state.SkipWithError("no SDL video (needs an X display)");
    return;
  }
  Streams();  // encoded before the figures are taken
  for (auto _ : state) {
    const double residentBefore = ResidentMb();
    QWidget window;
    window.resize(6 * 180, 3 * 124);
    window.show();
    auto channels = std::make_unique<CPreviewChannel[]>(kChannels);
    auto views = std::make_unique<ShowStatic[]>(kChannels);
    for (int i = 0; i < kChannels; ++i) {
      const zeb::Rect r{(i % 6) * 180, (i / 6) * 124, (i % 6) * 180 + 176, (i / 6) * 124 + 120};
      views[i].CreateHost(r, &window);
      views[i].SetSourceRect({0, 0, 352, 240});
      views[i].SetDestRect({0, 0, 352, 240});
      views[i].CreateSdlView();
      views[i].ShowSdlWindow(true);
      channels[i].SetChannelIndex(i);
      channels[i].Start();
      channels[i].AddViewer(&views[i], VIEWER_STATIC);
    }
    QCoreApplication::processEvents();
    const double residentViews = ResidentMb();
    // The UI thread runs its event loop as the program does (asleep until an
    // event comes); a precise timer stands in for the machine, sending each
    // channel's next packet every 40 ms.
    const double cpu0 = CpuSeconds();
    const double uiCpu0 = ThreadCpuSeconds();
    const int64_t puts0 = zeb::XShmPicture::PutCount(), syncs0 = zeb::XShmPicture::SyncCount();
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    int f = 0;
    const auto push = [&] {
      for (; f < kFrames && clock.elapsed() >= 40 * f; ++f) {
        for (int i = 0; i < kChannels; ++i) {
          const auto& u = Streams()[size_t(i)][size_t(f) % Streams()[size_t(i)].size()];
          channels[i].PushPacket(u.data(), int(u.size()));
        }
      }
      if (f >= kFrames && clock.elapsed() >= 40 * kFrames) loop.quit();
    };
    QObject::connect(&feed, &QTimer::timeout, push);
    feed.start(40);
    push();
    loop.exec();
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = CpuSeconds() - cpu0;
    const double uiCpu = ThreadCpuSeconds() - uiCpu0;
    int64_t presented = 0, decoded = 0;
    for (int i = 0; i < kChannels; ++i) {
      presented += views[i].View().FramesPresented();
      decoded += channels[i].PicturesDecoded();
    }
    state.counters["presented"] = double(presented);
    state.counters["decoded"] = double(decoded);
    state.counters["cpu_us_per_presented"] = presented ? cpu * 1e6 / double(presented) : 0;
    state.counters["ui_busy_share"] = uiCpu / wall;  // the UI thread's CPU time per second
    // Pictures put through the views' own X images, and the waits for the X
    // server they shared (0 and 0 where SDL draws the views).
    state.counters["own_puts"] = double(zeb::XShmPicture::PutCount() - puts0);
    state.counters["x_syncs"] = double(zeb::XShmPicture::SyncCount() - syncs0);
    int own = 0;
    for (int i = 0; i < kChannels; ++i) own += views[i].View().PutsOwnPicture();
    state.counters["views_own_picture"] = own;
    state.counters["resident_mb"] = ResidentMb();
    state.counters["resident_before_mb"] = residentBefore;
    state.counters["resident_views_made_mb"] = residentViews;
    for (int i = 0; i < kChannels; ++i) {
      channels[i].Stop();
      views[i].Release();
    }
  }
}

}  // namespace

BENCHMARK(BareDecode18)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BareDecode18RealTime)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Views18RealTime)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
// Resident figures are growth within one process: read each memory figure from
// a run of its own (--benchmark_filter=Views18 or =Decoders18), as the heap one
// leaves behind is reused by the next.
BENCHMARK(Decoders18Memory)->Iterations(1)->Unit(benchmark::kMillisecond);
