#pragma once
// The application object for the canvas tests, a host page that records the
// messages the canvas posts and sends it, and the standard scene: zoom 6.0, view
// origin (42, 198), two passive 1920 x 1080 outputs side by side and one layer.
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QWidget>
#include <vector>

#include "canvas/picture_ctrl.h"
#include "platform/messages.h"
#include "tests/support/recording_host.h"
#include "tests/support/widget_app.h"

namespace canvas_test {

inline void EnsureApp() { zeb::test::EnsureWidgetApp("test_canvas", true); }

using Msg = zeb::test::Posted;
// Records the keys that reach the page, too.
class Host : public zeb::test::RecordingHost {
 public:
  std::vector<int> keys;

 protected:
  void keyPressEvent(QKeyEvent* e) override { keys.push_back(e->key()); }
};

inline zeb::WPARAM W(const CCell* c) { return reinterpret_cast<zeb::WPARAM>(c); }

// Zoom 6.0, view origin (42, 198): output 0 at device (0, 0), output 1 at (1920, 0),
// both 1920 x 1080 and passive; layer 0 at (0, 0, 960, 540) = canvas (7, 33, 167, 123).
struct AppInit {
  AppInit() { EnsureApp(); }
};

struct Scene {
  AppInit app;
  Host host;
  CPictureCtrl* canvas;
  CCell* out0;
  CCell* out1;
  CCell* layer;
  static constexpr zeb::Rect kView{42, 198, 42 + 6 * 800, 198 + 6 * 600};

  explicit Scene(bool show = true) {
    canvas = new CPictureCtrl(&host);
    canvas->setGeometry(0, 0, 800, 600);
    canvas->SetPlainCellScale(6.0, 6.0);
    canvas->SetLayerCellScale(6.0, 6.0);
    out0 = canvas->AddCell(1920, 1080, QStringLiteral("OUT1"), 0, 0, 0x0100);
    out1 = canvas->AddCell(1920, 1080, QStringLiteral("OUT2"), 1920, 0, 0x0101);
    layer = canvas->SetLayerCell(960, 540, 0, 0, QStringLiteral("[ 1 ]_INPUT:[ 1 ]  HDMI"), 0, 0x0002, 1);
    canvas->SetPlainCellsPassive(true);
    canvas->SetViewOrigin(kView);
    if (show) {
      host.show();
      QCoreApplication::processEvents();
    }
    host.Take();
  }
};

}  // namespace canvas_test
