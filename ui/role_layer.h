#pragma once
// Roles around the layers: the layer pages whose layer boxes the layer
// parameter panel edits, the panel itself and the colour keyer that follows
// the selected layer. Senders ask the page host (see ui/page_host.h) and call.
#include "ui/page_host.h"
#include "ui/role_output.h"

namespace zeb {

// A layer page whose layer boxes another page edits (the Main layer page and the AUX page).
class BusLayers {
 public:
  virtual OutputBus Bus() const = 0;
  // The layer's record was edited elsewhere: its box follows and the record is sent.
  virtual void LayerEdited(int layer) = 0;
  // The layer's zoom changed: its box shows the new crop.
  virtual void RefreshLayerCrop(int layer) = 0;

 protected:
  ~BusLayers() = default;
};

// The registered page that shows that bus's layers, or null.
inline BusLayers* BusLayersOf(const PageHost* host, OutputBus bus) {
  BusLayers* found = nullptr;
  if (host)
    host->ForEach<BusLayers>([&](BusLayers& p) {
      if (!found && p.Bus() == bus) found = &p;
    });
  return found;
}

// The layer parameter panel: the fields of the layer selected on a layer page.
class LayerPanel {
 public:
  // keyerFollows: the colour keyer takes this layer's keyer too (the selection of
  // the Main page); the panel keeps it for a keyer page made later.
  virtual void FollowSelection(int layer, bool keyerFollows) = 0;
  // The layer whose keyer the colour keyer shows (-1: none selected yet).
  virtual int KeyerLayer() const = 0;

 protected:
  ~LayerPanel() = default;
};

// The colour keyer page: shows the keyer of the selected layer.
class LayerKeyer {
 public:
  virtual void FollowLayer(int layer) = 0;

 protected:
  ~LayerKeyer() = default;
};

// A layer selected on a layer page: the panel shows it, and the colour keyer
// follows when keyerFollows.
inline void ShowSelectedLayer(const PageHost* host, int layer, bool keyerFollows) {
  if (!host) return;
  if (LayerPanel* panel = host->Find<LayerPanel>()) panel->FollowSelection(layer, keyerFollows);
  if (keyerFollows) host->ForEach<LayerKeyer>([layer](LayerKeyer& k) { k.FollowLayer(layer); });
}

// A page that shows what the machine's program banks hold (the Main layer
// page, the AUX page, the background page): the banks on the screens changed,
// so the page shows the banks it now edits. Each takes a status report itself
// in its OnDeviceEvent; a periodic report that names other program banks
// reaches them through the host.
class ScreenChoiceFollower {
 public:
  virtual void FollowScreenChoice() = 0;

 protected:
  ~ScreenChoiceFollower() = default;
};

}  // namespace zeb
