// The message box: what each flag shows, its title, its keys, one box at a
// time, and the pre-empted question ending as CANCEL.
#include "ui/message_dlg.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <algorithm>
#include <QTimer>

#include "core/text/ui_texts.h"
#include "tests/ui/kitbase_support.h"
#include "ui/modal_loops.h"
#include "ui/progress_dlg.h"

namespace {

using kitbase_test::AppInit;

class MessageBoxTest : public testing::Test {
 protected:
  AppInit app;
};

TEST_F(MessageBoxTest, FlagsChooseCancelAndTheNoticeSign) {
  const struct {
    int flags;
    bool cancel, icon;
  } cases[] = {{0, false, false}, {1, true, false}, {0x30, false, true}, {0x31, true, true}, {0x10, false, true}};
  for (const auto& c : cases) {
    ZEB_MessageDlg dlg;
    dlg.SetMessage(QStringLiteral("Delete All Projects"), nullptr, c.flags);
    dlg.Create();
    EXPECT_FALSE(dlg.OkButton().isHidden()) << c.flags;
    EXPECT_EQ(!dlg.CancelButton().isHidden(), c.cancel) << c.flags;
    EXPECT_EQ(!dlg.IconControl().isHidden(), c.icon) << c.flags;
    EXPECT_EQ(dlg.TextControl().text(), "Delete All Projects") << c.flags;
    EXPECT_EQ(dlg.size(), QSize(ZEB_MessageDlg::kWidth, ZEB_MessageDlg::kHeight));
  }
}

// What the user sees of a notice: the text's ink centred across the box and in
// the room above the buttons; a single OK centred, both buttons evenly either
// side of the centre; no wide empty band under the buttons.
TEST_F(MessageBoxTest, TextAndButtonsStandInTheMiddle) {
  const struct {
    int flags;
    const char* text;
  } cases[] = {{0, "Save Configure File Ok"}, {1, "Delete All Projects?"}, {0, "Export Configure Files Completion"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ZEB_MessageDlg dlg;
    dlg.SetMessage(QString::fromLatin1(c.text), nullptr, c.flags);
    dlg.Create();
    QImage img(dlg.size(), QImage::Format_RGB32);
    dlg.render(&img);
    const QRect ok = dlg.OkButton().geometry();
    // The text's ink: light pixels between the title bar and the buttons.
    int left = img.width(), right = -1, top = img.height(), bottom = -1;
    for (int y = MBaseDialog::kTitleHeight + 2; y < ok.top() - 2; ++y)
      for (int x = 2; x < img.width() - 2; ++x)
        if (qGray(img.pixel(x, y)) > 170) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    ASSERT_GE(right, 0) << "no text drawn";
    EXPECT_NEAR((left + right) / 2.0, ZEB_MessageDlg::kWidth / 2.0, 4.0) << "the text is not centred across the box";
    EXPECT_NEAR((top + bottom) / 2.0, (MBaseDialog::kTitleHeight + ok.top()) / 2.0, 8.0)
        << "the text is not in the middle of its room";
    if (c.flags & MB_OKCANCEL_FLAG) {
      const QRect cancel = dlg.CancelButton().geometry();
      EXPECT_EQ(ok.center().x() + cancel.center().x() + 1, ZEB_MessageDlg::kWidth) << "the buttons are not even";
      EXPECT_EQ(ok.top(), cancel.top());
    } else {
      EXPECT_NEAR(ok.center().x(), ZEB_MessageDlg::kWidth / 2.0, 1.0) << "a single OK is off-centre";
    }
    EXPECT_LE(ZEB_MessageDlg::kHeight - ok.bottom(), 30) << "a wide empty band under the buttons";
  }
}

TEST_F(MessageBoxTest, TextsAreShownAsTheyStandNeverAsMarkup) {
  // A name from a file or a machine that happens to look like markup keeps its characters:
  // laid out as plain text its line is as wide as all of them, tags included.
  const QString text = QStringLiteral("<b>Projects</b>");
  ZEB_MessageDlg dlg;
  dlg.SetMessage(text, nullptr, 0);
  dlg.Create();
  QLabel& msg = dlg.TextControl();
  msg.setWordWrap(false);
  EXPECT_GE(msg.sizeHint().width(), msg.fontMetrics().horizontalAdvance(text));

  ZEB_PrograssDlg busy;
  busy.Create();
  busy.SetMessageText(text);
  QLabel& line = busy.TextControl();
  line.setWordWrap(false);
  EXPECT_GE(line.sizeHint().width(), line.fontMetrics().horizontalAdvance(text));
}

TEST_F(MessageBoxTest, TitleIsTheGivenOneOrTheCurrentMessageBoxText) {
  ZEB_MessageDlg dlg;
  EXPECT_EQ(dlg.Title(), "Kelvaro");
  dlg.SetMessage(QStringLiteral("x"), nullptr, 0);
  EXPECT_EQ(dlg.Title(), "Message Box");
  const QString saved = SIDS_175;
  SIDS_175 = QStringLiteral("Nachricht");
  dlg.SetMessage(QStringLiteral("x"), nullptr, 0);
  EXPECT_EQ(dlg.Title(), "Nachricht");
  SIDS_175 = saved;
  const QString title = QStringLiteral("Factory Menu");
  dlg.SetMessage(QStringLiteral("x"), &title, 0);
  EXPECT_EQ(dlg.Title(), "Factory Menu");
}

// Runs ShowMessage with `during` called once the box is up; returns ShowMessage's result.
int RunBox(int flags, const std::function<void(ZEB_MessageDlg*)>& during) {
  QTimer::singleShot(0, [during] {
    ZEB_MessageDlg* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<ZEB_MessageDlg*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    during(box);
  });
  return ShowMessage(QStringLiteral("Factory Reset? "), nullptr, flags);
}

TEST_F(MessageBoxTest, ButtonsAndKeys) {
  auto key = [](ZEB_MessageDlg* box, int k) {
    QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &e);
  };
  EXPECT_EQ(RunBox(1, [](ZEB_MessageDlg* b) { b->OkButton().click(); }), 1);
  EXPECT_EQ(RunBox(1, [](ZEB_MessageDlg* b) { b->CancelButton().click(); }), 0);
  // Enter is OK even with CANCEL shown; Escape leaves the box open.
  EXPECT_EQ(RunBox(1, [&](ZEB_MessageDlg* b) { key(b, Qt::Key_Return); }), 1);
  bool openAfterEscape = false;
  EXPECT_EQ(RunBox(1,
                   [&](ZEB_MessageDlg* b) {
                     key(b, Qt::Key_Escape);
                     QApplication::processEvents();
                     openAfterEscape = b->isVisible();
                     b->CancelButton().click();
                   }),
            0);
  EXPECT_TRUE(openAfterEscape);
}

TEST_F(MessageBoxTest, ANewRequestClosesTheOpenBoxAndShowsNothing) {
  const struct {
    const char* what;
    int openFlags;
    int openResult;
  } cases[] = {
      {"a question is not confirmed by a notice", 1, 0},
      {"a question with the sign likewise", 0x31, 0},
      {"a notice ends as OK", 0, 1},
      {"a notice with the sign ends as OK", 0x30, 1},
  };
  for (const auto& c : cases) {
    int inner = -1;
    const int outer = RunBox(c.openFlags, [&](ZEB_MessageDlg*) {
      inner = ShowMessage(QStringLiteral("Export File Completion"), nullptr, 0);
    });
    EXPECT_EQ(inner, 0) << c.what;
    EXPECT_EQ(outer, c.openResult) << c.what;
  }
  // With no box open, a request shows its box again.
  EXPECT_EQ(RunBox(0, [](ZEB_MessageDlg* b) { b->OkButton().click(); }), 1);
}

TEST_F(MessageBoxTest, ATerminationRequestEndsTheOpenBoxAndEveryBoxAskedAfterIt) {
  // Two chained questions: the second is asked whatever the first answered.
  // A termination while the first is open ends it as cancelled, and the
  // second returns without waiting. (Should a box wait instead, a person
  // answers OK after a while, and the answers show it.)
  QTimer person;
  person.setInterval(1500);
  QObject::connect(&person, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* b = qobject_cast<ZEB_MessageDlg*>(w); b && b->isVisible()) b->OkButton().click();
  });
  person.start();
  QTimer::singleShot(0, [] { zeb::EndAllModalLoops(); });
  const int first = ShowMessage(QStringLiteral("first"), nullptr, MB_OKCANCEL_FLAG);
  const int second = ShowMessage(QStringLiteral("second"), nullptr, MB_OKCANCEL_FLAG);
  person.stop();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_TRUE(zeb::ModalLoopsEnded());
  // Afterwards (in a test) boxes run as before.
  zeb::ResetModalLoopsForTest();
  EXPECT_EQ(RunBox(0, [](ZEB_MessageDlg* b) { b->OkButton().click(); }), 1);
}

TEST_F(MessageBoxTest, BoxGoesToTheCentreOfTheMonitorUnderTheCursor) {
  const zeb::Rect monitors[3] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}, {}};
  const QSize box(463, 288);
  const struct {
    zeb::Point cursor;
    bool placed;
    QPoint topLeft;
  } cases[] = {
      {{2500, 500}, true, {1920 + 640 - 231, 512 - 144}},
      {{100, 100}, true, {960 - 231, 540 - 144}},
      {{1920, 0}, true, {1920 + 640 - 231, 512 - 144}},  // left and top edges belong to the monitor
      {{1919, 1079}, true, {960 - 231, 540 - 144}},
      {{3200, 10}, false, {}},  // right edge is outside
  };
  for (const auto& c : cases) {
    QPoint at;
    EXPECT_EQ(ZEB_MessageDlg::CenterOnMonitor(monitors, 3, c.cursor, box, &at), c.placed) << c.cursor.x;
    if (c.placed) {
      EXPECT_EQ(at, c.topLeft) << c.cursor.x;
    }
  }
}

}  // namespace
