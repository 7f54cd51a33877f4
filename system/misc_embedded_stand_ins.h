#pragma once
// Stand-ins for the MISC page's embedded pages that other areas build (the
// AUX clone page): each is its popup with its title and close button, so the tab opens
// a page and closing it tells the MISC page. They are replaced by the real
// pages as those land.
#include <QString>

#include "ui/mbase_dialog.h"

class ZEB_MiscStandInPage : public MBaseDialog {
  Q_OBJECT
 public:
  // titleText: the UI text number of the page's title.
  ZEB_MiscStandInPage(unsigned idd, int titleText, QWidget* parent);
  // The base's set-up and the title's close button.
  bool OnInitDialog() override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int m_titleText;
};
