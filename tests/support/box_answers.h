#pragma once
// Answers the program's message boxes in the order they open (true OK, false
// CANCEL; once the list is used up, OK unless `cancel` is set) and keeps every
// text shown.
#include <QApplication>
#include <QTimer>
#include <deque>
#include <vector>

#include "ui/message_dlg.h"

namespace zeb::test {

class BoxAnswers {
 public:
  explicit BoxAnswers(std::deque<bool> a = {}) : answers(std::move(a)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<ZEB_MessageDlg*>(w);
        if (!box || !box->isVisible()) continue;
        texts.push_back(box->Text());
        const bool ok = answers.empty() ? !cancel : answers.front();
        if (!answers.empty()) answers.pop_front();
        (ok ? box->OkButton() : box->CancelButton()).click();
        return;
      }
    });
    timer_.start();
  }
  std::deque<bool> answers;
  std::vector<QString> texts;
  bool cancel = false;

 private:
  QTimer timer_;
};

}  // namespace zeb::test
