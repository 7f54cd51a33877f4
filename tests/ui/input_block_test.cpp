// A blocked window takes no user input, but keeps its look, its widgets'
// enabled state and the keyboard focus; windows it owns stay usable.
#include "ui/input_block.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <gtest/gtest.h>

#include "tests/ui/kitctl_support.h"
#include "ui/framed_edit.h"
#include "ui/kitctl_messages.h"

using namespace kitctl_test;

namespace {

// Real input is simulated at the window system's level and the results are read from click
// counters, the edit's text, the focus widget and the messages the window recorded. SetUp() shows
// and activates the window and types one letter, so each test begins with the edit focused and
// holding "a". The tests then block the window and, where blocked input must have been dropped for
// good, lift the block and repeat it.
constexpr int kEditId = 1077;

class Window : public Recorder {
 public:
  Window() {
    edit = new CMyEdit(this);
    edit->setGeometry(10, 10, 200, 28);
    // The id comes back as the last field of the finish message checked below.
    zeb::SetKitCtrlId(edit, kEditId);
    other = new QLineEdit(this);
    other->setGeometry(10, 50, 200, 24);
    button = new QPushButton("Go", this);
    button->setGeometry(10, 90, 80, 30);
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    auto* save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    QObject::connect(save, &QShortcut::activated, [this] { ++shortcuts; });
    // Qt::Tool makes this a top-level window of its own despite the parent, so its geometry is in
    // screen coordinates: x 500 lies clear of the main window, which ends at 450.
    tool = new QWidget(this, Qt::Tool);
    tool->setGeometry(500, 100, 120, 60);
    toolButton = new QPushButton("Tool", tool);
    toolButton->setGeometry(10, 10, 80, 30);
    QObject::connect(toolButton, &QPushButton::clicked, [this] { ++toolClicks; });
  }
  CMyEdit* edit;
  QLineEdit* other;
  QPushButton* button;
  QWidget* tool;
  QPushButton* toolButton;
  int clicks = 0, shortcuts = 0, toolClicks = 0;
};

class InputBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    w.setGeometry(50, 50, 400, 300);
    Activate(&w);
    w.edit->setFocus();
    // Proves that keys arrive before anything is blocked; otherwise the "nothing happened" checks
    // could pass for the wrong reason.
    SysKey(&w, Qt::Key_A, "a");
    ASSERT_EQ(w.edit->text(), "a");
    w.Take();
  }
  // Two of the tests end with the window still blocked.
  void TearDown() override { zeb::BlockWindowInput(&w, false); }

  AppInit app;
  Window w;
};

TEST_F(InputBlock, BlockedWindowIgnoresClicksKeysAndShortcutsButKeepsFocusAndText) {
  zeb::BlockWindowInput(&w, true);
  EXPECT_TRUE(zeb::IsWindowInputBlocked(&w));
  SysClick(w.button, {40, 15});
  SysClick(w.other, {20, 12});  // would take the focus
  SysKey(&w, Qt::Key_B, "b");
  SysKey(&w, Qt::Key_Return, "\r");
  SysKey(&w, Qt::Key_Tab);
  SysKey(&w, Qt::Key_S, "s", Qt::ControlModifier);
  EXPECT_EQ(w.clicks, 0);
  EXPECT_EQ(w.shortcuts, 0);
  EXPECT_EQ(w.edit->text(), "a");
  EXPECT_EQ(QApplication::focusWidget(), w.edit);
  EXPECT_TRUE(w.edit->isEnabled());  // nothing was disabled
  EXPECT_TRUE(w.button->isEnabled());
  EXPECT_TRUE(w.isEnabled());
  EXPECT_TRUE(w.Take().empty());  // the edit sent no finish

  zeb::BlockWindowInput(&w, false);
  EXPECT_FALSE(zeb::IsWindowInputBlocked(&w));
  // The result "ab" rather than "abb" shows that the key typed during the block was dropped, not
  // held back.
  SysKey(&w, Qt::Key_B, "b");
  EXPECT_EQ(w.edit->text(), "ab");
  SysKey(&w, Qt::Key_S, "s", Qt::ControlModifier);
  EXPECT_EQ(w.shortcuts, 1);
  SysClick(w.button, {40, 15});
  EXPECT_EQ(w.clicks, 1);
  SysClick(w.other, {20, 12});
  EXPECT_EQ(QApplication::focusWidget(), w.other);
  const auto got = w.Take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back(), (Msg{UM_EDIT_FINISH, 512, kEditId}));  // now the edit was left
}

TEST_F(InputBlock, OwnedToolWindowStaysUsable) {
  zeb::BlockWindowInput(&w, true);
  // The tool must be shown before SysClick(), which needs the window handle that showing creates.
  w.tool->show();
  WaitFor([&] { return w.tool->isVisible(); });
  SysClick(w.toolButton, {40, 15});
  EXPECT_EQ(w.toolClicks, 1);
  // Using the tool must not lift the block on its owner.
  SysClick(w.button, {40, 15});
  EXPECT_EQ(w.clicks, 0);
}

TEST_F(InputBlock, TheProgramsOwnCloseStillWorks) {
  zeb::BlockWindowInput(&w, true);
  EXPECT_TRUE(w.close());
  EXPECT_FALSE(w.isVisible());
}

}  // namespace
