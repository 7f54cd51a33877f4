// The access-code prompt, run modally: how each way out ends it and what it hands back.
#include <QTest>
#include <QTimer>

#include "system/password_dlg.h"
#include "tests/system/system_support.h"
#include "tests/ui/gallery.h"
#include "ui/kitctl_messages.h"

using system_test::SystemPageTest;

namespace {

struct Outcome {
  int code = -1;
  QString text;
};

// Runs the prompt modally; steps run inside the modal loop. A prompt still open
// after the steps is ended with -1 so that a test never hangs.
Outcome RunPrompt(int hideHint, const std::function<void(ZEB_PasswordDlg&)>& steps) {
  ZEB_PasswordDlg dlg;
  dlg.SetHideHint(hideHint);
  QTimer::singleShot(0, &dlg, [&] {
    dlg.activateWindow();
    steps(dlg);
    QCoreApplication::processEvents();
    if (dlg.isVisible()) dlg.EndDialog(-1);
  });
  Outcome o;
  o.code = dlg.DoModal();
  o.text = dlg.GetText();
  return o;
}

void TypeInField(ZEB_PasswordDlg& d, const char* text) {
  d.Edit().setFocus();
  QTest::keyClicks(&d.Edit(), QString::fromLatin1(text));
}

}  // namespace

class PasswordDlgTest : public SystemPageTest {};

TEST_F(PasswordDlgTest, CancelWithTheRightCodeTypedCancels) {
  // Pressing Cancel first takes the focus from the field; that finish is no OK.
  const Outcome o = RunPrompt(0, [](ZEB_PasswordDlg& d) {
    TypeInField(d, "8888");
    d.CancelButton().setFocus();
    zeb::PostMessage(&d, UM_EDIT_FINISH, 512, IDC_PASSWORD_EDIT);  // what the field posts on losing the focus
    QCoreApplication::processEvents();
    EXPECT_TRUE(d.isVisible()) << "a focus loss ended the prompt";
    QTest::mouseClick(&d.CancelButton(), Qt::LeftButton);
  });
  EXPECT_EQ(o.code, IDCANCEL);
  EXPECT_TRUE(o.text.isEmpty());
}

TEST_F(PasswordDlgTest, WaysOutAndWhatTheyHandBack) {
  struct Case {
    const char* name;
    std::function<void(ZEB_PasswordDlg&)> steps;
    int code;
    const char* text;
  } cases[] = {
      {"Enter in the field", [](ZEB_PasswordDlg& d) { TypeInField(d, "1234"); QTest::keyClick(&d.Edit(), Qt::Key_Return); },
       IDOK, "1234"},
      {"Escape in the field", [](ZEB_PasswordDlg& d) { TypeInField(d, "12"); QTest::keyClick(&d.Edit(), Qt::Key_Escape); },
       IDOK, "12"},
      {"OK with an empty field", [](ZEB_PasswordDlg& d) { QTest::mouseClick(&d.OkButton(), Qt::LeftButton); }, IDOK, ""},
      {"OK button", [](ZEB_PasswordDlg& d) { TypeInField(d, "wrong"); QTest::mouseClick(&d.OkButton(), Qt::LeftButton); },
       IDOK, "wrong"},
      {"Escape outside the field does nothing",
       [](ZEB_PasswordDlg& d) {
         TypeInField(d, "1");
         d.CancelButton().setFocus();
         QTest::keyClick(&d, Qt::Key_Escape);
       },
       -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunPrompt(0, c.steps);
    EXPECT_EQ(o.code, c.code);
    EXPECT_EQ(o.text, QString::fromLatin1(c.text));
  }
}

TEST_F(PasswordDlgTest, FieldIsMaskedAndTheHintCanBeHidden) {
  for (int hide : {0, 1}) {
    RunPrompt(hide, [&](ZEB_PasswordDlg& d) {
      EXPECT_EQ(d.Edit().echoMode(), QLineEdit::Password);
      EXPECT_EQ(d.HintLabel().isVisible(), hide == 0);
      d.ApplyLanguage();
      EXPECT_EQ(d.HintLabel().isVisible(), hide == 0) << "a language reload showed the hint";
      if (hide == 0) {
        TypeInField(d, "4321");
        gallery::Shoot(&d, "system_password_prompt");
      }
    });
  }
}
