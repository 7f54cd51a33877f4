// The SDL side of the live preview: start-up, the refresh source and the hook.
#include "canvas/sdl_glue.h"

#include <SDL.h>

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <atomic>

#include "core/log.h"

namespace {

std::atomic<SdlRefreshCallback> g_refresh{nullptr};

int WatchRenderResets(void*, SDL_Event* event) {
  if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
    if (SdlRefreshCallback cb = g_refresh.load()) cb(nullptr);
  }
  return 0;
}

bool g_sdlStarted = false;

// SDL's events are pumped only while a live view is shown: the resets come from
// the views' renderers, and an idle program should not wake ten times a second.
QTimer* g_pump = nullptr;
int g_views = 0;

void ApplyPumpState() {
  if (!g_pump) return;
  if (g_views > 0 && !g_pump->isActive()) g_pump->start();
  if (g_views <= 0) g_pump->stop();
}

}  // namespace

void SdlViewsChanged(int delta) {
  QCoreApplication* app = QCoreApplication::instance();
  auto apply = [delta] {
    g_views += delta;
    ApplyPumpState();
  };
  if (!app || QThread::currentThread() == app->thread())
    apply();
  else
    QMetaObject::invokeMethod(app, apply, Qt::QueuedConnection);
}

void SdlSetRefreshCallback(SdlRefreshCallback callback) {
  static bool watching = false;
  g_refresh.store(callback);
  if (watching) return;
  watching = true;
  SDL_AddEventWatch(WatchRenderResets, nullptr);
  if (QCoreApplication* app = QCoreApplication::instance()) {
    g_pump = new QTimer(app);
    g_pump->setInterval(100);
    QObject::connect(g_pump, &QTimer::timeout, [] {
      SDL_PumpEvents();
      // The watch has seen them; the program reads nothing from SDL's queue.
      SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    });
    ApplyPumpState();
  }
}

namespace zeb {

bool StartPreviewSdl(SdlRefreshCallback callback) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    qCWarning(lcUi, "SDL video not started: %s", SDL_GetError());
    return false;
  }
  SdlSetRefreshCallback(callback);
  g_sdlStarted = true;
  return true;
}

void StopPreviewSdl() {
  if (!g_sdlStarted) return;
  g_sdlStarted = false;
  SDL_Quit();
}

void InstallPreviewSdl() { SetPreviewSdlStart(&StartPreviewSdl); }

namespace {
SdlRefreshCallback g_waitingStart = nullptr;
bool g_startWaits = false;
}  // namespace

bool StartPreviewSdlOnFirstView(SdlRefreshCallback callback) {
  g_waitingStart = callback;
  g_startWaits = true;
  return true;
}

bool EnsurePreviewSdl() {
  if (g_startWaits) {
    g_startWaits = false;  // tried once: a failure is logged, not repeated per view
    StartPreviewSdl(g_waitingStart);
  }
  return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace zeb
