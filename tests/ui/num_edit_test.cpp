#include "ui/num_edit.h"

#include <QClipboard>
#include <cmath>
#include <clocale>
#include <gtest/gtest.h>
#include <string>

#include "tests/ui/kitctl_support.h"
#include "ui/bitmap_slider.h"

using namespace kitctl_test;

namespace {

constexpr int kId = 1234;
const Msg kCommit{UM_NUMEDIT_COMMIT, kId, 0};

TEST(NumEdit, LimitsFromFormatAndRange) {
  struct Case {
    const char* format;
    float a, b;
    int limit;
    int accepted;
  };
  const Case cases[] = {
      {"%d", 0, 99999, 5, zeb::NUM_DIGITS},
      {"%d", 0, 255, 3, zeb::NUM_DIGITS},
      {"%0.1f", 0.1f, 5.0f, 4, zeb::NUM_DIGITS | zeb::NUM_POINT},
      {"%d", -100, 100, 4, zeb::NUM_DIGITS | zeb::NUM_MINUS},
      {"%0.2f", -10, -5, 5, zeb::NUM_DIGITS | zeb::NUM_MINUS | zeb::NUM_POINT},  // the sign of the maximum is not counted
      {"%d", 0, 0, 1, zeb::NUM_DIGITS},
  };
  for (const Case& c : cases) {
    int limit = 0, accepted = 0;
    zeb::NumEditLimits(c.format, std::min(c.a, c.b), std::max(c.a, c.b), &limit, &accepted);
    EXPECT_EQ(limit, c.limit) << c.format << " " << c.a << ".." << c.b;
    EXPECT_EQ(accepted, c.accepted) << c.format << " " << c.a << ".." << c.b;
  }
}

TEST(NumEdit, InsertionCheck) {
  struct Case {
    const char* text;
    char ch;
    int s, e;
    bool ok;
  };
  const int L = 4;
  const Case cases[] = {
      {"35", '.', 0, 0, false},  // no point in front
      {"35", '.', 1, 1, true},   {"35", '.', 2, 2, true},   {"355", '.', 3, 3, false},  // beyond L - 2
      {"3.5", '.', 1, 1, false},  // a second point
      {"3.5", '.', 1, 2, true},   // the selection replaces the point
      {"-3", '.', 1, 1, false},   {"-3", '.', 2, 2, true},   // after a minus not before position 2
      {"", '-', 0, 0, true},      {"5", '-', 1, 1, false},
      {"-5", '-', 0, 0, false},   // one minus only
      {"-5", '-', 0, 1, true},    // over the selected one
      {"0", '0', 1, 1, false},    // right after a leading 0
      {"0", '0', 0, 1, true},     // a selected leading 0 may be replaced
      {"05", '0', 2, 2, true},    {"5", '0', 0, 0, true},
      {"-0", '0', 2, 2, false},   {"-05", '0', 3, 3, true},  {"-5", '0', 1, 1, true},  {"-", '0', 0, 0, false},
      {"-", '5', 0, 0, false},    // not in front of the minus
      {"-", '5', 1, 1, true},     {"", '7', 0, 0, true},    {"12", 'a', 0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(zeb::CanInsertNumChar(c.text, QChar(c.ch), c.s, c.e, L), c.ok)
        << "'" << c.ch << "' into [" << c.text << "] at " << c.s << ".." << c.e;
}

TEST(NumEdit, FormatAndRead) {
  EXPECT_EQ(zeb::FormatNumber("%d", 2.9f), "2");
  EXPECT_EQ(zeb::FormatNumber("%d", -2.9f), "-2");
  EXPECT_EQ(zeb::FormatNumber("%0.1f", 7), "7.0");
  EXPECT_EQ(zeb::FormatNumber("%0.2f", 2.5f), "2.50");
  EXPECT_FLOAT_EQ(zeb::LeadingNumber("3.5abc"), 3.5f);
  EXPECT_FLOAT_EQ(zeb::LeadingNumber("--5"), 0.0f);
  EXPECT_FLOAT_EQ(zeb::LeadingNumber(""), 0.0f);
  EXPECT_FLOAT_EQ(zeb::LeadingNumber("-"), 0.0f);
  EXPECT_FLOAT_EQ(zeb::LeadingNumber("nan"), 0.0f);
  EXPECT_FLOAT_EQ(zeb::LeadingNumber("-12"), -12.0f);
}

// The process locale (here one with a decimal comma) never reaches the edits.
TEST(NumEdit, FormatAndReadIgnoreTheProcessLocale) {
  const std::string was = setlocale(LC_NUMERIC, nullptr);
  if (!setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale on this machine";
  const QString shown = zeb::FormatNumber("%0.2f", 2.5f);
  const float read = zeb::LeadingNumber("3.75");
  setlocale(LC_NUMERIC, was.c_str());
  EXPECT_EQ(shown, "2.50");
  EXPECT_FLOAT_EQ(read, 3.75f);
}

class NumEditWidget : public ::testing::Test {
 protected:
  template <class Edit>
  Edit* Make() {
    auto* e = new Edit(&page);
    zeb::SetKitCtrlId(e, kId);
    e->setGeometry(10, 10, 80, 24);
    return e;
  }
  AppInit app;
  Recorder page;
};

TEST_F(NumEditWidget, RealEditTypedValueCommitsOnEnter) {
  auto* e = Make<oRealEdit>();
  e->Setup(1, 1.0f, 0.1f, 5.0f, 2, 0x009CEF, 0x303030, "%0.1f");
  EXPECT_EQ(e->text(), "1.0");
  EXPECT_EQ(e->TextLimit(), 4);
  e->setCursorPosition(0);
  Type(e, ".");  // refused at position 0
  EXPECT_EQ(e->text(), "1.0");
  e->selectAll();
  Type(e, "3.5x+ ");
  EXPECT_EQ(e->text(), "3.5");
  EXPECT_FLOAT_EQ(e->GetValue(), 1.0f);  // nothing committed before Enter
  Key(e, Qt::Key_Return);
  EXPECT_FLOAT_EQ(e->GetValue(), 3.5f);
  EXPECT_EQ(page.Take(), std::vector<Msg>{kCommit});
}

TEST_F(NumEditWidget, RealEditUneditedPostsNothing) {
  auto* e = Make<oRealEdit>();
  auto* other = new QLineEdit(&page);
  e->Setup(1, 5, 0, 10, 2, 0x009CEF, 0x303030, "%d");
  Activate(&page);
  e->setFocus();
  Key(e, Qt::Key_Return);
  Key(e, Qt::Key_Escape);
  other->setFocus();
  EXPECT_TRUE(page.Take().empty());
  EXPECT_TRUE(e->IsUnedited());

  // One typed change; from then on every Enter commits, and a focus loss
  // commits what was typed since the last commit only.
  e->setFocus();
  e->selectAll();
  Type(e, "7");
  Key(e, Qt::Key_Return);
  Key(e, Qt::Key_Return);
  QFocusEvent menu(QEvent::FocusOut, Qt::PopupFocusReason);  // its context menu opening is no leave
  QApplication::sendEvent(e, &menu);
  other->setFocus();
  EXPECT_EQ(page.Take(), (std::vector<Msg>{kCommit, kCommit}));
  EXPECT_FALSE(e->IsUnedited());
  e->setFocus();
  Key(e, Qt::Key_Backspace);
  Type(e, "8");
  other->setFocus();
  EXPECT_EQ(page.Take(), std::vector<Msg>{kCommit});
  EXPECT_FLOAT_EQ(e->GetValue(), 8);
}

TEST_F(NumEditWidget, RealEditBoundsAndClamps) {
  auto* e = Make<oRealEdit>();
  e->Setup(1, 50, 100, 0, 0, 0, 0, "%d");  // bounds in either order
  EXPECT_FLOAT_EQ(e->Minimum(), 0);
  EXPECT_FLOAT_EQ(e->Maximum(), 100);
  e->SetValue(250);
  EXPECT_EQ(e->text(), "100");
  EXPECT_FLOAT_EQ(e->GetValue(), 100);

  e->Setup(1, 2.27f, 0, 10, 0, 0, 0, "%0.1f");
  EXPECT_NEAR(e->GetValue(), 2.3f, 1e-6);  // the shown text is what is kept

  e->Setup(1, 5, 1, 50, 0, 0, 0, "%d");
  e->selectAll();
  Key(e, Qt::Key_Backspace);
  EXPECT_EQ(e->text(), "");
  Key(e, Qt::Key_Return);  // an emptied edit holds no number: the last value comes back
  EXPECT_EQ(e->text(), "5");
  EXPECT_FLOAT_EQ(e->GetValue(), 5);
  e->selectAll();
  Type(e, "0");
  Key(e, Qt::Key_Return);  // a number below the range is clamped
  EXPECT_EQ(e->text(), "1");
  EXPECT_FLOAT_EQ(e->GetValue(), 1);
}

TEST_F(NumEditWidget, RealEditMinusOnlyInFrontAndOnce) {
  auto* e = Make<oRealEdit>();
  e->Setup(1, 5, -100, 100, 0, 0, 0, "%d");
  EXPECT_EQ(e->TextLimit(), 4);
  e->selectAll();
  Type(e, "-");
  e->setCursorPosition(0);
  Type(e, "-");
  EXPECT_EQ(e->text(), "-");
  e->setCursorPosition(1);
  Type(e, "-");  // only at position 0
  EXPECT_EQ(e->text(), "-");
  Key(e, Qt::Key_Return);  // a lone minus is no number: the last value stays
  EXPECT_EQ(e->text(), "5");
  EXPECT_FLOAT_EQ(e->GetValue(), 5);
  e->selectAll();
  Type(e, "-42");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(e->text(), "-42");
  EXPECT_FLOAT_EQ(e->GetValue(), -42);
  EXPECT_EQ(page.Take(), (std::vector<Msg>{kCommit, kCommit}));
}

TEST_F(NumEditWidget, RealEditWheelStepsWholeUnits) {
  auto* e = Make<oRealEdit>();
  e->Setup(1, 2.5f, 0, 10, 0, 0, 0, "%0.1f");
  Wheel(e, 120);
  EXPECT_EQ(e->text(), "3.0");
  e->SetValue(2.5f);
  Wheel(e, -120);
  EXPECT_EQ(e->text(), "1.0");
  Wheel(e, 120, Qt::ControlModifier);  // with a key held: nothing
  Wheel(e, 240);                       // not one notch: nothing
  EXPECT_EQ(e->text(), "1.0");
  e->SetValue(10);
  Wheel(e, 120);
  EXPECT_EQ(e->text(), "10.0");
  EXPECT_TRUE(page.Take().empty());
}

TEST_F(NumEditWidget, PastedTextIsNoTyping) {
  auto* e = Make<oRealEdit>();
  e->Setup(1, 5, 0, 99999, 0, 0, 0, "%d");
  e->selectAll();
  e->insert("42abc");  // what a paste from the context menu does
  Key(e, Qt::Key_Return);
  EXPECT_TRUE(e->IsUnedited());
  EXPECT_TRUE(page.Take().empty());
  e->setCursorPosition(0);
  Key(e, Qt::Key_Delete);  // Delete is typing
  EXPECT_EQ(e->text(), "2abc");
  EXPECT_FALSE(e->IsUnedited());
  e->selectAll();
  Type(e, "4");
  e->setText("42abc");
  Key(e, Qt::Key_Return);
  EXPECT_EQ(e->text(), "42");
}

// The text limit is the control's own: a paste is cut to it, text the edit
// shows itself is not.
TEST_F(NumEditWidget, PasteIsCutToTheTextLimit) {
  struct Case {
    const char* format;
    float a, b;
    const char* pasted;
    const char* kept;
  };
  const Case cases[] = {
      {"%d", 0, 255, "123456", "123"},
      {"%0.1f", 0.1f, 5.0f, "1.2345", "1.23"},
      {"%d", -100, 100, "-99999", "-999"},
  };
  auto* e = Make<oRealEdit>();
  for (const Case& c : cases) {
    e->Setup(1, 0, c.a, c.b, 0, 0, 0, c.format);
    QApplication::clipboard()->setText(c.pasted);
    e->selectAll();
    e->paste();
    EXPECT_EQ(e->text(), c.kept) << c.format << " " << c.pasted;
  }
  e->Setup(1, 2.5f, 0, 5, 0, 0, 0, "%0.3f");  // limit 4, five characters shown
  EXPECT_EQ(e->text(), "2.500");
  // A pasted number with more decimals than the format, committed: kept as shown.
  e->Setup(1, 1, 0.1f, 5.0f, 0, 0, 0, "%0.1f");
  QApplication::clipboard()->setText("1.26");
  e->selectAll();
  e->paste();
  e->Commit(1);
  EXPECT_EQ(e->text(), "1.3");
  EXPECT_FLOAT_EQ(e->GetValue(), 1.3f);
}

TEST_F(NumEditWidget, SliderEditTypingCommitsCompleteNumbersAtOnce) {
  auto* e = Make<oSliderEdit>();
  auto* s = new oBitmapSlider(&page);
  e->Setup(1, 500, 64, 1080, 2, 0x009CEF, 0x303030, "%d");
  e->AttachSlider(s);
  EXPECT_EQ(s->GetRangeMin(), 64);
  EXPECT_EQ(s->GetRangeMax(), 1080);
  EXPECT_EQ(s->GetPos(), 500);
  // Each key: the text shown, the value kept and the slider's position.
  struct Step {
    const char* key;
    const char* shown;
    float kept;
  } const steps[] = {
      {"1", "1", 500},      // the first digit of 100 is below the range, and a prefix: nothing yet
      {"0", "10", 500},     // still a prefix
      {"0", "100", 100},    // complete: taken, and the slider follows
      {"BS", "10", 100},    // a prefix again: the value stays
      {"BS", "1", 100},
      {"BS", "", 100},      // emptied
      {"2", "2", 100},      // 200..299 lie in the range
      {"0", "20", 100},
      {"0", "200", 200},
      {"0", "1080", 1080},  // 2000: beyond the range, and no more typing brings it back: clamped at once
  };
  e->selectAll();
  for (const Step& st : steps) {
    if (QString(st.key) == "BS") Key(e, Qt::Key_Backspace);
    else Type(e, st.key);
    EXPECT_EQ(e->text(), st.shown) << "after " << st.key;
    EXPECT_FLOAT_EQ(e->GetValue(), st.kept) << "after " << st.key << " showing " << st.shown;
    EXPECT_EQ(s->GetPos(), int(st.kept)) << "after " << st.key;
  }
  EXPECT_TRUE(page.Take().empty());
  EXPECT_FALSE(e->LastCommitNotified());
  Key(e, Qt::Key_Return);
  EXPECT_EQ(e->text(), "1080");
  EXPECT_EQ(page.Take(), std::vector<Msg>{kCommit});
  Key(e, Qt::Key_Return);  // the last commit notified: only the selection goes
  EXPECT_TRUE(page.Take().empty());
  e->selectAll();
  Type(e, "7");  // a prefix typed after the notified commit: Enter commits it, clamped
  Key(e, Qt::Key_Return);
  EXPECT_EQ(e->text(), "64");
  EXPECT_FLOAT_EQ(e->GetValue(), 64);
  EXPECT_EQ(page.Take(), std::vector<Msg>{kCommit});

  e->selectAll();
  e->insert("777");  // a paste commits nothing
  EXPECT_FLOAT_EQ(e->GetValue(), 64);
}

TEST_F(NumEditWidget, SliderEditRealScale) {
  auto* e = Make<oSliderEdit>();
  auto* s = new oBitmapSlider(&page);
  e->Setup(1, 2.5f, 0, 5, 0, 0, 0, "%0.1f");
  e->AttachSlider(s);
  EXPECT_FLOAT_EQ(e->Scale(), 100.0f);
  EXPECT_EQ(s->GetRangeMax(), 500);
  EXPECT_EQ(s->GetPos(), 250);
  e->OnSliderMoved(245, 1);
  EXPECT_EQ(e->text(), "2.5");            // %0.1f shows one decimal (2.45f is just above 2.45)
  EXPECT_FLOAT_EQ(e->GetValue(), 2.5f);   // and the value kept is the one shown
  EXPECT_EQ(page.Take(), std::vector<Msg>{kCommit});
  e->EnableEdit(0);
  EXPECT_FALSE(s->IsSliderEnabled());
  e->AttachSlider(nullptr);  // ignored
  EXPECT_EQ(s->GetPos(), 250);
}

TEST_F(NumEditWidget, SliderEditFocusLossCommitsBeforeTheSliderActs) {
  auto* e = Make<oSliderEdit>();
  auto* s = new oBitmapSlider(&page);
  s->setGeometry(100, 10, 170, 26);
  e->Setup(1, 10, 0, 100, 0, 0, 0, "%d");
  e->AttachSlider(s);
  Activate(&page);
  e->setFocus();
  e->selectAll();
  Type(e, "42");
  QFocusEvent menu(QEvent::FocusOut, Qt::PopupFocusReason);  // its context menu opening is no leave
  QApplication::sendEvent(e, &menu);
  EXPECT_TRUE(page.Take().empty());
  s->setFocus(Qt::MouseFocusReason);  // clicking the slider takes the focus
  EXPECT_EQ(page.Take(), std::vector<Msg>{kCommit});
  EXPECT_EQ(s->GetPos(), 42);
}

// What a user types into each kind of number field, the way the window
// system delivers it: the field is reached by a click, by Tab from the field
// before it, by Ctrl+A after the focus came without a selection, or emptied
// with Backspace; then keys and Enter, and for some a second value typed after
// the Enter. The text shown, the value kept (and the slider's position) and the
// commits posted, also after the focus has moved on to the other field.
TEST_F(NumEditWidget, TypingSequencesPerFieldKind) {
  enum How { kClick, kTab, kCtrlA, kEmptied };
  struct Field {
    const char* name;
    bool slider;
    float value, lo, hi;
    const char* format;
  };
  const Field hact{"HAct", false, 256, 64, 99999, "%d"}, hpos{"HPos", false, 912, 0, 999990, "%d"},
      full{"HAct at its limit", false, 12345, 64, 99999, "%d"},
      duration{"duration", true, 1.0f, 0.1f, 5.0f, "%0.1f"}, tbar{"T-bar", true, 50, 0, 100, "%d"};
  struct Case {
    const Field* field;
    How how;
    const char* typed;
    const char* shown;
    float kept;
    // Typed after the Enter, then Enter again: it replaces what was committed.
    const char* again = nullptr;
    const char* shownAgain = nullptr;
  } const cases[] = {
      {&hact, kClick, "1920", "1920", 1920},   // replaces 256, does not append
      {&hpos, kClick, "0", "0", 0},            // replaces 912
      {&hact, kTab, "1920", "1920", 1920},
      {&hpos, kCtrlA, "100", "100", 100},
      {&full, kClick, "2000", "2000", 2000},   // five digits, all selected: typed over
      {&full, kTab, "99999", "99999", 99999},
      {&hact, kEmptied, "640", "640", 640},
      {&hact, kEmptied, "", "256", 256},       // left empty: the last value comes back
      {&hact, kClick, "6", "64", 64},          // below the range: clamped at the commit
      {&duration, kClick, "3.5", "3.5", 3.5f},
      {&duration, kClick, "3.", "3.0", 3.0f},  // a prefix, then Enter
      {&duration, kTab, "0.25", "0.2", 0.2f},  // one decimal, as the field shows
      {&duration, kCtrlA, "9", "5.0", 5.0f},   // beyond the range: clamped
      {&duration, kEmptied, "2", "2.0", 2.0f},
      {&duration, kEmptied, "", "1.0", 1.0f},
      {&tbar, kClick, "75", "75", 75},
      {&tbar, kEmptied, "5", "5", 5},
      {&tbar, kCtrlA, "100", "100", 100},
      {&hact, kClick, "777", "777", 777, "888", "888"},  // not 777888
      {&hpos, kTab, "2000", "2000", 2000, "1920", "1920"},
      {&hpos, kClick, "400", "400", 400, "0", "0"},
      {&duration, kClick, "3.5", "3.5", 3.5f, "2", "2.0"},
      {&tbar, kEmptied, "5", "5", 5, "60", "60"},
  };
  for (const Case& c : cases) {
    const Field& f = *c.field;
    const char* const ways[] = {"click", "Tab", "Ctrl+A", "Backspace to empty"};
    SCOPED_TRACE(testing::Message() << f.name << ", " << ways[c.how] << ", typed \"" << c.typed << "\"");
    Recorder window;
    auto* before = new oRealEdit(&window);  // first in the Tab order
    before->setGeometry(10, 10, 80, 24);
    before->Setup(1, 0, 0, 100, 2, 0x009CEF, 0x303030, "%d");
    zeb::NumEditBase* e = nullptr;
    oBitmapSlider* slider = nullptr;
    if (f.slider) {
      auto* se = new oSliderEdit(&window);
      slider = new oBitmapSlider(&window);
      slider->setGeometry(200, 10, 170, 26);
      se->Setup(1, f.value, f.lo, f.hi, 2, 0x009CEF, 0x303030, f.format);
      se->AttachSlider(slider);
      e = se;
    } else {
      e = new oRealEdit(&window);
      e->Setup(1, f.value, f.lo, f.hi, 2, 0x009CEF, 0x303030, f.format);
    }
    zeb::SetKitCtrlId(e, kId);
    e->setGeometry(100, 10, 90, 24);
    Activate(&window);
    const QString old = e->text();
    switch (c.how) {
      case kClick: SysClick(e, QPoint(e->width() - 6, e->height() / 2)); break;
      case kTab:
        before->setFocus();
        SysKey(&window, Qt::Key_Tab);
        break;
      case kCtrlA:
        e->setFocus();  // focus without a selection, the caret after the text
        ASSERT_FALSE(e->hasSelectedText());
        SysKey(&window, Qt::Key_A, QStringLiteral("\x01"), Qt::ControlModifier);
        break;
      case kEmptied:
        SysClick(e, QPoint(e->width() / 2, e->height() / 2));
        SysKey(&window, Qt::Key_End);
        for (int i = 0; i < old.size(); ++i) SysKey(&window, Qt::Key_Backspace);
        ASSERT_EQ(e->text(), "");
        break;
    }
    ASSERT_TRUE(e->hasFocus());
    if (c.how != kEmptied) {
      ASSERT_EQ(e->selectedText(), old);
    }
    for (QChar ch : QString::fromLatin1(c.typed)) SysKey(&window, KeyOf(ch), QString(ch));
    SysKey(&window, Qt::Key_Return);
    EXPECT_EQ(e->text(), c.shown);
    EXPECT_FLOAT_EQ(e->GetValue(), c.kept);
    if (slider) {
      EXPECT_EQ(slider->GetPos(), int(std::lround(c.kept * (f.format[2] == '.' ? 100 : 1))));
    }
    std::size_t commits = 1;
    const char* last = c.shown;
    if (c.again) {
      // After the Enter the field keeps the focus with the value selected, as
      // the page's echo of the commit leaves it.
      EXPECT_EQ(e->selectedText(), c.shown);
      e->SetValue(c.kept);
      EXPECT_EQ(e->selectedText(), c.shown);
      for (QChar ch : QString::fromLatin1(c.again)) SysKey(&window, KeyOf(ch), QString(ch));
      SysKey(&window, Qt::Key_Return);
      EXPECT_EQ(e->text(), c.shownAgain);
      EXPECT_FLOAT_EQ(e->GetValue(), zeb::LeadingNumber(QString::fromLatin1(c.shownAgain)));
      commits = 2;
      last = c.shownAgain;
    }
    // The focus moves on: what Enter committed is not committed again.
    SysClick(before, QPoint(10, 10));
    ASSERT_TRUE(before->hasFocus());
    std::vector<Msg> posted;
    for (const Msg& m : window.Take())
      if (m.msg == UM_NUMEDIT_COMMIT && m.w == zeb::WPARAM(kId)) posted.push_back(m);
    EXPECT_EQ(posted.size(), commits);
    EXPECT_EQ(e->text(), last);
  }
}

// A duration typed key by key: each complete number is kept at once (the
// slider follows), a prefix of one is neither clamped nor kept.
TEST_F(NumEditWidget, DurationKeptKeyByKey) {
  auto* e = Make<oSliderEdit>();
  auto* s = new oBitmapSlider(&page);
  e->Setup(1, 1.0f, 0.1f, 5.0f, 2, 0x009CEF, 0x303030, "%0.1f");
  e->AttachSlider(s);
  struct Step {
    const char* key;
    const char* shown;
    float kept;
  } const steps[] = {
      {"BS", "1.", 1.0f}, {"BS", "1", 1.0f}, {"BS", "", 1.0f},  // Backspace empties the field
      {"0", "0", 1.0f},                                        // 0.1 .. 0.9 may follow
      {".", "0.", 1.0f},  {"0", "0.1", 0.1f},                  // 0.0: nothing more may follow, clamped at once
      {"BS", "0.", 0.1f}, {"5", "0.5", 0.5f},
      {"BS", "0.", 0.5f}, {"BS", "0", 0.5f}, {"BS", "", 0.5f},
      {"3", "3", 3.0f},   {".", "3.", 3.0f}, {"5", "3.5", 3.5f},
      {"7", "3.5", 3.5f},                                      // a second decimal is refused
  };
  for (const Step& st : steps) {
    if (QString(st.key) == "BS") Key(e, Qt::Key_Backspace);
    else Type(e, st.key);
    EXPECT_EQ(e->text(), st.shown) << "after " << st.key;
    EXPECT_FLOAT_EQ(e->GetValue(), st.kept) << "after " << st.key << " showing " << st.shown;
    EXPECT_EQ(s->GetPos(), std::lround(st.kept * 100)) << "after " << st.key;
  }
  EXPECT_TRUE(page.Take().empty());
  Key(e, Qt::Key_Return);
  EXPECT_EQ(page.Take(), std::vector<Msg>{kCommit});
  EXPECT_EQ(e->text(), "3.5");
}

TEST_F(NumEditWidget, FrameColours) {
  auto* e = Make<oRealEdit>();
  e->Setup(1, 5, 0, 10, 2, 0x009CEF, 0x123456, "%d");
  auto pixel = [&] {
    QImage img(e->size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    e->render(&img);
    return zeb::FromQColor(img.pixelColor(e->width() / 2, 0));
  };
  EXPECT_EQ(pixel(), 0x009CEFu);
  e->EnableEdit(0);
  EXPECT_EQ(pixel(), 0x123456u);
}

}  // namespace
