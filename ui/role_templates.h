#pragma once
// The roles of the layer templates. The template page keeps them
// (LayerTemplateStore); the layer pages give and take size/position and zoom
// templates (LayerTemplateTarget, the Main or AUX page by the keys' bus), the
// layer parameter panel applies a zoom template (ZoomTemplateTarget) and the
// colour keyer page gives and takes key settings (KeyerTemplateTarget). A
// capture is asked of a page and answered by it to the store, within the call.
#include <cstdint>
#include <span>

#include "core/page_ids.h"
#include "core/panel/key_state.h"
#include "core/rect.h"
#include "ui/page_host.h"

struct ColorKeyEntry;  // layers/color_key_entry.h: the two keyers of one layer, 15 bytes

namespace zeb {

// A layer page whose layers templates are taken from and put on.
class LayerTemplateTarget {
 public:
  virtual ~LayerTemplateTarget() = default;
  // The bus whose layers the page edits (Main or Aux).
  virtual KeyBus TemplateBus() const = 0;
  // Puts a template on the selected layer: flags bit 1 takes its position, bit 0 its size.
  virtual void ApplyPositionTemplate(const Rect& rect, int flags) = 0;
  // Every open layer (all) or the selected one, answered to the store.
  virtual void CapturePositionTemplate(bool all) = 0;
  // Every zoomed layer (all) or the selected one, answered to the store.
  virtual void CaptureZoomTemplate(bool all) = 0;
};

// The page that keeps the templates: a capture's answer, stored from the
// marked template on. The items are valid during the call only.
class LayerTemplateStore {
 public:
  virtual ~LayerTemplateStore() = default;
  // The rectangles of captured layers of the page of that bus.
  virtual void StorePositionTemplates(KeyBus from, std::span<const Rect> layers) = 0;
  // The slot numbers of captured zoomed layers of the page of that bus.
  virtual void StoreZoomTemplates(KeyBus from, std::span<const std::int32_t> zoomed) = 0;
  virtual void StoreKeyerTemplates(std::span<const ColorKeyEntry> keyers) = 0;
};

// The layer panel: a zoom window taken from a source of `reference`'s size,
// scaled to the selected layer's source.
class ZoomTemplateTarget {
 public:
  virtual ~ZoomTemplateTarget() = default;
  virtual void ApplyZoomTemplate(const Rect& zoom, const Rect& reference) = 0;
};

// The colour keyer page: key settings of the selected layer set from a
// template, and the keyable layers' (all) or the selected one's captured.
class KeyerTemplateTarget {
 public:
  virtual ~KeyerTemplateTarget() = default;
  virtual void ApplyKeyerTemplate(const ColorKeyEntry& keyers) = 0;
  // Answered to the store.
  virtual void CaptureKeyerTemplates(bool all) = 0;
};

// The layer page of the keys' bus; null for a bus no page edits.
inline LayerTemplateTarget* TemplateTargetOfBus(const PageHost& host, KeyBus bus) {
  LayerTemplateTarget* found = nullptr;
  host.ForEach<LayerTemplateTarget>([&](LayerTemplateTarget& t) {
    if (!found && t.TemplateBus() == bus) found = &t;
  });
  return found;
}

// The colour keyer page is made on its first use: asking for it makes it.
inline KeyerTemplateTarget* KeyerTemplates(const PageHost& host) {
  host.MakePage(PAGE_COLOR_KEYER);
  return host.Find<KeyerTemplateTarget>();
}

}  // namespace zeb
