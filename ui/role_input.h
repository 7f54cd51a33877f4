#pragma once
// Roles of the input family: what the inputs panel hands the pages (a drag, a
// drop, the input chosen) and what the pages ask of the panel's tiles.
#include "core/rect.h"
#include "ui/page_host.h"

namespace zeb {

// A piece of an input as the inputs panel hands it on: the whole input, one
// quarter of a 4K board input (part 0..3) or the right part of a DP input.
struct InputPiece {
  enum Kind { Whole, Quarter, RightPart };
  Kind kind = Whole;
  int input = -1;  // the input position, 0 for the first; -1: none
  int part = 0;
  friend bool operator==(const InputPiece&, const InputPiece&) = default;
};

// A page whose canvas takes inputs dragged from the inputs panel (the Main
// layer page, the AUX page, the multiviewer editor on MISC). The panel asks the
// visible one.
class InputDropTarget {
 public:
  // A drag from the panel moves over the page at `screen` (screen coordinates).
  virtual void InputDraggedOver(Point screen) = 0;
  // The drag of that piece is released at `screen`: the page puts it there.
  virtual void InputDropped(const InputPiece& piece, Point screen) = 0;
  // A tile chosen by a click: the page puts that input where it edits.
  virtual void InputClicked(const InputPiece& piece) = 0;

 protected:
  ~InputDropTarget() = default;
};

// A page that edits the input chosen on the inputs panel (the Input Setting
// page): it is told every choice, and when it is made later it asks the
// panel for the last one.
class InputChoiceTarget {
 public:
  virtual void ShowChosenInput(const InputPiece& piece) = 0;

 protected:
  ~InputChoiceTarget() = default;
};

// The inputs panel as the keeper of the choice: the piece last chosen on it
// (a whole piece with input -1 before the first choice).
class InputChoiceSource {
 public:
  virtual InputPiece LastChosenInput() const = 0;

 protected:
  ~InputChoiceSource() = default;
};

// The inputs panel as the Input Setting page reaches it: the connector of a
// 4K input changed, so its quarter tiles take the connector's names.
class InputConnectorFollower {
 public:
  virtual void OnInputConnectorChanged(int input) = 0;

 protected:
  ~InputConnectorFollower() = default;
};

// A page whose layer boxes name the inputs they show (the Main layer page,
// the AUX page): an input's type or connector changed.
class InputLabelFollower {
 public:
  virtual void InputLabelsChanged(int input) = 0;

 protected:
  ~InputLabelFollower() = default;
};

// A page that shows the pictures of inputs (the layer pages, the preset
// slots): the picture of an input was chosen or removed.
class InputPictureFollower {
 public:
  virtual void InputPictureChanged(int input) = 0;

 protected:
  ~InputPictureFollower() = default;
};

// A page whose layer boxes show inputs cropped (the Main layer page, the AUX
// page): the inputs panel worked out the crop of an input (part 0) or of one
// of its pieces (part 1..), as a rectangle within the reference picture (both
// empty for a part the input does not have). The key is the input's
// slot | port << 8.
class InputCropFollower {
 public:
  virtual void InputCropComputed(int inputKey, int part, const Rect& crop, const Rect& reference) = 0;

 protected:
  ~InputCropFollower() = default;
};

// A page that shows inputs' live pictures (the layer pages, the preset slots):
// the inputs panel started or stopped the preview of an input (its key is the
// input's slot | port << 8).
class InputPreviewFollower {
 public:
  virtual void InputPreviewSwitched(int inputKey) = 0;

 protected:
  ~InputPreviewFollower() = default;
};

// The inputs panel as the pages steer its tiles. An input key is the input's
// slot | port << 8.
class InputPanelTiles {
 public:
  // Choose the tile of an input: sub 0 the whole input, 1..4 a quarter of a 4K
  // input, non-zero the right part of a DP input.
  virtual void SelectInputTile(int inputKey, int sub) = 0;
  // The crop of an input (part 0) or of one of its pieces (part 1..) changed:
  // the tile's preview shows the new crop.
  virtual void InputCropChanged(int inputKey, int part) = 0;
  // The previews take a still picture (on) or stream again.
  virtual void SetPreviewSnapshot(bool on) = 0;

 protected:
  ~InputPanelTiles() = default;
};

// The inputs panel registered with a page's host (made, shown or not); null
// without a host or without the panel.
inline InputPanelTiles* InputPanelOf(const PageHost* host) { return host ? host->Find<InputPanelTiles>() : nullptr; }

// What a page asks of the panel, at once; nothing without the panel.
inline void ChooseInputTile(const PageHost* host, int inputKey, int sub) {
  if (InputPanelTiles* panel = InputPanelOf(host)) panel->SelectInputTile(inputKey, sub);
}
inline void ShowInputCrop(const PageHost* host, int inputKey, int part) {
  if (InputPanelTiles* panel = InputPanelOf(host)) panel->InputCropChanged(inputKey, part);
}

}  // namespace zeb
