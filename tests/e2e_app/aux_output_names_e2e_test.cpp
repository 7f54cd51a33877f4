// The output boxes of the Aux Setting page as a user sees them: the main window
// in this process on the real X server, a zeb-sim machine, every click through
// the X pointer, and the pixels read from the screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <string>
#include <vector>

#include "canvas/cell.h"
#include "canvas/picture_ctrl.h"
#include "core/system_context.h"
#include "layerpages/aux_set_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "ui/page_host.h"
#include "ui/shell_messages.h"

namespace {

using zeb::test::Pump;
using zeb::test::Settle;
using zeb::test::SimMachine;

class AuxOutputNamesE2E : public zeb::test::ProgramByPointer {
 protected:
  std::vector<SimMachine> Machines() const override {
    return {SimMachine{"127.0.0.15", 8, "02:00:00:00:00:15", 4, 4}};
  }
  bool RunsModal() const override { return true; }
};

// A selected output box on "Output Edit" shows its name once, light on the
// blue selection face: no second, dark copy of it anywhere on the face.
TEST_F(AuxOutputNamesE2E, SelectedOutputShowsItsNameOnceAndReadable) {
  Open();
  if (HasFatalFailure()) return;
  ShowPage(PAGE_AUX_SETTING);
  auto& aux = dynamic_cast<ZEB_AuxSetDlg&>(*main->Host().PageWindow(PAGE_AUX_SETTING));
  Click(aux.ModeButton(ZEB_AuxSetDlg::kOutputEdit));
  ASSERT_TRUE(Pump([&] { return aux.GetEditMode() == ZEB_AuxSetDlg::kOutputEdit; }, 5000));
  CCell* box = aux.OutputBox(GetSystemContext().GetAuxPreviewBlock(), 0);
  ASSERT_TRUE(box);
  const zeb::Rect r = box->GetCanvasRect();
  Click(aux.Canvas(), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  ASSERT_TRUE(Pump([&] { return box->IsSelected(); }, 5000));
  Settle(500);

  const QPoint at = aux.Canvas()->mapToGlobal(QPoint(r.left, r.top));
  const QImage face = QGuiApplication::primaryScreen()
                          ->grabWindow(0, at.x() + 1, at.y() + 1, r.right - r.left - 2, r.bottom - r.top - 2)
                          .toImage()
                          .convertToFormat(QImage::Format_RGB32);
  if (const QByteArray dir = qgetenv("ZEB_SHOT_DIR"); !dir.isEmpty()) {
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) + "/aux_output_names.png");
  }
  ASSERT_GT(face.width(), 60);
  ASSERT_GT(face.height(), 40);
  const QRgb blue = qRgb(0x00, 0x40, 0xA5);
  ASSERT_EQ(face.pixel(face.width() / 2, face.height() - 3), blue) << "the selected box shows its blue face";
  int light = 0, dark = 0, lightRowsLow = 0;
  for (int y = 0; y < face.height(); ++y) {
    int lightInRow = 0;
    for (int x = 0; x < face.width(); ++x) {
      const QRgb c = face.pixel(x, y);
      if (c == blue) continue;
      if (qGray(c) > 150) ++light, ++lightInRow;
      // Light text blends the face towards grey with no less blue than the
      // face has; text drawn dark takes blue away.
      if (qBlue(c) + 12 < qBlue(blue)) ++dark;
    }
    if (lightInRow && y > face.height() / 2) ++lightRowsLow;
  }
  EXPECT_GT(light, 40) << "the name stands light on the face";
  EXPECT_EQ(dark, 0) << "a dark copy of the name sits on the face";
  EXPECT_EQ(lightRowsLow, 0) << "the name's lines stay at the top of the box";
}

}  // namespace
