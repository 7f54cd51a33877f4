// Painting the layout canvas: the Main page's 10000 x 10000 canvas seen through a
// 1920 x 1080 page, against the same scene on a 1920 x 1080 canvas; and one drag
// step (move, snap test over every box, repaint). 16 layer boxes and 8 outputs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <memory>

#include "canvas/picture_ctrl.h"

namespace {

QApplication* App() {
  static QApplication* app = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_canvas_paint";
    static char* argv[] = {name, nullptr};
    auto* a = new QApplication(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    return a;
  }();
  return app;
}

struct Page {
  QApplication* app = App();
  QWidget page;
  CPictureCtrl* canvas;
  explicit Page(int canvasSize) {
    page.resize(1920, 1080);
    canvas = new CPictureCtrl(&page);
    canvas->setGeometry(0, 0, canvasSize > 0 ? canvasSize : 1920, canvasSize > 0 ? canvasSize : 1080);
    canvas->SetPlainCellScale(6.0, 6.0);
    canvas->SetLayerCellScale(6.0, 6.0);
    canvas->ShowGrid(true);
    // 8 outputs, 4 x 2 of 1920 x 1080; 16 layers across them, overlapping.
    for (int i = 0; i < 8; ++i)
      canvas->AddCell(1920, 1080, QStringLiteral("OUT%1").arg(i + 1), (i % 4) * 1920, (i / 4) * 1080, 0x100 + i);
    for (int l = 0; l < 16; ++l)
      canvas->SetLayerCell(1400, 800, (l % 8) * 900 + 100, (l / 8) * 1000 + 150,
                           QStringLiteral("[ %1 ]_INPUT:[ %2 ]  HDMI").arg(l + 1).arg(l % 12 + 1), l, l, 1);
    canvas->SetPlainCellsPassive(true);
    canvas->SetViewOrigin({42, 198, 42 + 6 * 1920, 198 + 6 * 1080});
    page.show();
    QApplication::processEvents();
  }
};

// The paint itself, as the window's paint event does it, for the part the page shows.
void PaintVisible(benchmark::State& state, int canvasSize) {
  Page p(canvasSize);
  QImage window(1920, 1080, QImage::Format_RGB32);
  QPainter target(&window);
  for (auto _ : state) {
    p.canvas->Paint(&target, {0, 0, 1920, 1080});
    benchmark::DoNotOptimize(window.constBits());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_PaintCanvas10000SeenThroughPage(benchmark::State& state) { PaintVisible(state, 10000); }
void BM_PaintCanvas1920x1080(benchmark::State& state) { PaintVisible(state, 0); }

// Through Qt: repaint() of the canvas window, which exposes only what the page shows.
void RepaintWindow(benchmark::State& state, int canvasSize) {
  Page p(canvasSize);
  for (auto _ : state) p.canvas->repaint();
}
void BM_RepaintWindow10000(benchmark::State& state) { RepaintWindow(state, 10000); }
void BM_RepaintWindow1920x1080(benchmark::State& state) { RepaintWindow(state, 0); }

// One drag step of a layer box: move by one pixel, snap test over the other 23 boxes,
// device sync, repaint of the window.
void BM_DragStep(benchmark::State& state) {
  Page p(10000);
  CCell* box = p.canvas->FindLayerCellById(5);
  const zeb::Rect r = box->GetCanvasRect();
  const zeb::Point press{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  p.canvas->OnLButtonDown(false, press);
  int dx = 0;
  for (auto _ : state) {
    dx = dx == 0 ? 1 : 0;
    p.canvas->OnMouseMove({press.x + dx, press.y});
    p.canvas->repaint();
  }
  p.canvas->OnLButtonUp({press.x + dx, press.y});
}

}  // namespace

BENCHMARK(BM_PaintCanvas10000SeenThroughPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintCanvas1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWindow10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintWindow1920x1080)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);
