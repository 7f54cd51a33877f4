#pragma once
// The machine information strip at the right of the AUX page: one rounded entry
// per machine of the list (name, IP, MAC and its 8 AUX outputs as numbered
// boxes), the current machine marked with an orange dot. The geometry is free of
// widgets so that it can be checked on its own; the strip keeps no state.
#include "core/rect.h"

class QFont;
class QPainter;
struct MachineRecord;

namespace zeb::layerpages {

// R: the page's client rectangle less the frame and the title bar; P: the strip's width.
struct InfoPanelGeometry {
  Rect R;
  int P = 0;
  int StripLeft() const { return R.right - P; }
  Rect Entry(int k) const;            // entry k, 100 high, 10 apart
  static int Mid(const Rect& entry);  // the entry's middle, halved toward zero
  static Rect Box(const Rect& entry, int k);  // output box k, two rows of four
};

// The entries' text font: Arial bold of cell height 16.
QFont InfoEntryFont();
// Draws every entry of the machine list (the current machine's dot included).
void DrawInfoEntries(QPainter& p, const InfoPanelGeometry& g);
// The separator line left of the strip.
void DrawInfoSeparator(QPainter& p, const InfoPanelGeometry& g);
// The output box a double-click hits: the first box, in list order, that holds the point and
// whose output is present on that entry's machine; -1 when none. `box` gets its rectangle.
int HitInfoBox(const InfoPanelGeometry& g, Point p, Rect* box);
// The entry of the current machine; false when there is none.
bool CurrentEntry(const InfoPanelGeometry& g, Rect* entry);

}  // namespace zeb::layerpages
