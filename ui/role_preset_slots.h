#pragma once
// The preset slots: the preview panel of the Presets page, which shows two
// stored presets beside the machine's current layout and the live viewers.
// Pages that change the layout or move the multiviewer's windows tell it.
#include <QMetaObject>
#include <QObject>

#include "ui/page_host.h"

namespace zeb {

class PresetSlots {
 public:
  // The machine's layout changed: the current-layout canvas draws it again.
  virtual void ShowCurrentLayout() = 0;
  // The multiviewer's windows moved: the live viewers follow them.
  virtual void PlaceLiveViewers() = 0;

 protected:
  ~PresetSlots() = default;
};

// Runs f on the page that plays the preset slots (made, shown or not) from the
// event loop, after the caller's own processing. Nothing happens without a
// host or without such a page; a page gone before then is not called.
template <typename F>
void PostToPresetSlots(const PageHost* host, F f) {
  PresetSlots* target = host ? host->Find<PresetSlots>() : nullptr;
  auto* context = dynamic_cast<QObject*>(target);
  if (!context) return;
  QMetaObject::invokeMethod(context, [target, f] { f(*target); }, Qt::QueuedConnection);
}

// What a page (or a panel of one) sends: from is the registered page.
inline void PostLayoutChanged(const PageClient* from) {
  if (from) PostToPresetSlots(from->Host(), [](PresetSlots& s) { s.ShowCurrentLayout(); });
}
inline void PostMultiviewChanged(const PageClient* from) {
  if (from) PostToPresetSlots(from->Host(), [](PresetSlots& s) { s.PlaceLiveViewers(); });
}

}  // namespace zeb
