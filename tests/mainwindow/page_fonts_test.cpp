// The font heights the pages give are cell heights (ascent + descent), as the
// kit's are: the glyphs each page's font draws are measured. A parenthesis of
// Arial spans 1897 of the 2288 font units of its cell, so a cell of 21 draws a
// parenthesis 17 pixels high (a pixel size of 21 would draw 19 or 20).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/files/app_paths.h"
#include "core/system_context.h"
#include "core/text/language.h"
#include "layerpages/aux_info_panel.h"
#include "layerpages/main_dlg.h"
#include "layers/color_keyer_dlg.h"
#include "transitions/effect_dlg.h"
#include "machines/destination_dlg.h"
#include "mainwindow/keyboard_dlg.h"
#include "mainwindow/lock_screen.h"
#include "mainwindow/number_entry_dlg.h"
#include "mainwindow/zeb_t1dlg.h"
#include "system/misc_dlg.h"
#include "tests/support/widget_app.h"
#include "ui/gdip_button.h"

namespace {

// Rows of ink of "((((" drawn in the font, black on white, magnified four
// times: at a page's own size a glyph's height is a whole number of pixels, too
// coarse to tell a 17-pixel cell from a 19-pixel one.
constexpr int kMagnify = 4;
int ParenthesisInk(const QFont& font) {
  QImage img(1600, 900, QImage::Format_RGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    p.scale(kMagnify, kMagnify);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(20, 160, QStringLiteral("(((("));
  }
  int top = -1, bottom = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return top < 0 ? 0 : bottom - top + 1;
}

TEST(PageFonts, EveryPageDrawsItsCellHeights) {
  zeb::test::EnsureWidgetApp("test_mainwindow", true);
  QTemporaryDir dir;
  qputenv("ZEB_PROGRAM_DIR", (dir.path() + "/").toUtf8());
  QDir().mkpath(dir.path() + "/Language");
  QFile::copy(QStringLiteral(ZEB_BIN_DIR "/Language/English.ini"), dir.path() + "/Language/English.ini");
  g_strInfoIni = dir.path() + "/Info.ini";
  SelectLanguage(QStringLiteral("English"));
  {
    CZEB_T1Dlg main;
    g_pMainDlg = &main;
    ZEB_EffectDlg effects;
    ZEB_ColorKeyerDlg keyer;
    main.Create();
    main.Keyboard().Create();
    main.LockScreen().Create();
    main.Misc().Create();
    struct Case {
      const char* where;
      QFont font;
      int cell;
    } cases[] = {
        {"page bar", main.PageButton(0).font(), 21},
        {"MISC tabs", main.Misc().Tab(0).font(), 21},
        {"layer tools", main.MainLayer().Tool(15)->font(), 18},
        {"Destination cards", ZEB_DestinationDlg::CardFont(), 16},
        {"AUX machine strip", zeb::layerpages::InfoEntryFont(), 16},
        {"lock clock", main.LockScreen().ClockFont(), 38},
        {"keyboard keys", main.Keyboard().KeyButton(0).font(), 14},
        {"keyboard T-bar", main.Keyboard().TbarEdit().font(), 28},
        {"number entry value", main.NumberEntry().ValueEdit().font(), 80},
        {"transition effect captions", effects.PageFont(), 17},
        {"color keyer captions", keyer.TextFont(), 17},
    };
    // Rounding the pixel size and the rasteriser move the ink by a pixel at the magnification;
    // a 13 % larger font moves it by six or more.
    for (const Case& c : cases)
      EXPECT_NEAR(ParenthesisInk(c.font), kMagnify * c.cell * 1897.0 / 2288.0, 4.0) << c.where;
    main.OnClose();
    g_pMainDlg = nullptr;
  }
  qunsetenv("ZEB_PROGRAM_DIR");
  g_strInfoIni.clear();
}

}  // namespace
