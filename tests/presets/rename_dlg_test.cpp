// The preset rename box as a user reads it: the edit is the template's 119 x 48
// dialog units, so a name of ordinary length shows whole while it is typed.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "presets/rename_dlg.h"
#include "tests/support/widget_app.h"
#include "tests/ui/gallery.h"

namespace {

TEST(RenameDialog, TheEditShowsAWholeName) {
  zeb::test::EnsureWidgetApp("test_presets", true);
  ZEB_RenameDlg dlg;
  ASSERT_TRUE(dlg.Create());
  dlg.SetPreset(3, QStringLiteral("Opening Show"));
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
  CMyEdit& edit = dlg.Edit();
  EXPECT_EQ(edit.size(), QSize(179, 78));  // 119 x 48 units of 6 / 4 and 13 / 8 pixels
  EXPECT_LE(edit.geometry().right(), dlg.OkButton().geometry().left()) << "the edit runs under OK";

  // The name's ink: pixels much lighter than the edit's ground, inside its frame.
  const QImage img = edit.grab().toImage();
  const int ground = qGray(img.pixel(img.width() / 2, 4));
  int left = img.width(), right = -1;
  for (int y = 4; y < img.height() - 4; ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) > ground + 90 && (x > 3 && x < img.width() - 4)) left = std::min(left, x), right = std::max(right, x);
  gallery::Shoot(&dlg, "presets_rename_box");
  ASSERT_GE(right, 0) << "no text drawn";
  // A cut name fills the edit from edge to edge; a whole one stands clear of both.
  EXPECT_GT(left, 8);
  EXPECT_LT(right, img.width() - 9);
  EXPECT_GT(right - left, 80) << "the whole of \"Opening Show\", not its last word";
}

}  // namespace
