#pragma once
// A static text drawn in the pages' light grey over whatever lies behind it.
// Set through the palette: a style sheet would do the same at the price of the
// style-sheet machinery, built on first use.
#include <QLabel>
#include <QPalette>

#include "core/color.h"

namespace zeb {

inline void MakeLightLabel(QLabel* label) {
  QPalette pal = label->palette();
  pal.setColor(QPalette::WindowText, ToQColor(theme::kLightText));
  label->setPalette(pal);
  label->setAutoFillBackground(false);
}

}  // namespace zeb
