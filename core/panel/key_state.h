#pragma once
// The key interpreter's state held in the system object: what the number pad
// and the output and layer keys address (keyGroup, keyScreen) and how the
// layer and input keys act (layerKeyMode). The numbers are the ones the
// keyboard state has always held; tests and the fuzz target set them as such.
#include <cstdint>

namespace zeb {

// CSystemContext::keyGroup: what the number pad's entries and page keys act on.
enum class KeyTarget : std::int32_t {
  None = 0,
  Output = 5,  // the selected output's position and size
  Layer = 6,   // the selected layer's position and size
  Zoom = 7,    // the selected layer's zoom
};

// CSystemContext::keyScreen: the bus the keys address.
enum class KeyBus : std::int32_t {
  None = 0,
  Main = 3,
  Aux = 4,
};

// CSystemContext::layerKeyMode: how the layer and input keys act.
constexpr int kLayerModePicked = 5, kLayerModeSource = 11, kLayerModeColorKeyer = 12;
// Modes a layer key command carries besides the held mode: a layer key clears
// its layer (Main page 7, AUX page 4); an input key goes to every open layer.
constexpr int kLayerModeClearMain = 7, kLayerModeClearAux = 4;
constexpr int kEveryLayerMode = 6;

}  // namespace zeb
