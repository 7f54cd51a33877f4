#pragma once
// Roles around the outputs: the layer pages that show a bus's output boxes,
// the output page that takes an output box dropped from it, the output page's
// machine cards and the output parameter panel. Senders ask the page host
// (see ui/page_host.h) and call.
#include <cstdint>

#include "core/rect.h"
#include "ui/page_host.h"

namespace zeb {

// The two buses a layer page edits.
enum class OutputBus { Main, Aux };

// A layer page that shows the output boxes of one bus (the Main layer page and
// the AUX page).
class BusOutputs {
 public:
  virtual OutputBus Bus() const = 0;
  // Selects the output's box as a click would; the AUX page then opens it for editing.
  virtual void PickOutput(int output) = 0;
  // Switches an output of the edited bank on (non-zero) or off; nothing is sent yet.
  virtual void SwitchOutput(int output, int on) = 0;
  // The output parameter panel's geometry of the selected output (24 bytes: x, y
  // as 32 bits, then width, height and the window's x, y, width, height as 16 bits).
  virtual void TakeOutputGeometry(const unsigned char (&geometry)[24]) = 0;

 protected:
  ~BusOutputs() = default;
};

// The registered page that shows that bus's outputs, or null.
inline BusOutputs* BusOutputsOf(const PageHost* host, OutputBus bus) {
  BusOutputs* found = nullptr;
  if (host)
    host->ForEach<BusOutputs>([&](BusOutputs& p) {
      if (!found && p.Bus() == bus) found = &p;
    });
  return found;
}

// The AUX page's loop and clone functions, chosen from outside (the rear panel).
class LoopFunctions {
 public:
  // 0, 1 or 2: the function key it stands for.
  virtual void PickLoopFunction(int function) = 0;

 protected:
  ~LoopFunctions() = default;
};

// The page an output box is dragged onto from the output page (the Main layer page).
class OutputDropTarget {
 public:
  // pair: {machine number, output number}; screen: the drop point.
  virtual void DropOutput(const std::int32_t (&pair)[2], Point screen) = 0;

 protected:
  ~OutputDropTarget() = default;
};

// The output page's machine cards, redrawn when an output of the Main bus changed.
class OutputCards {
 public:
  virtual void RedrawOutputCard() = 0;

 protected:
  ~OutputCards() = default;
};

// The output parameter panel: the fields of the output selected on a layer page.
class OutputPanel {
 public:
  // geometry as in BusOutputs::TakeOutputGeometry; output: the selected one or none.
  virtual void ShowOutput(const unsigned char (&geometry)[24], int output) = 0;

 protected:
  ~OutputPanel() = default;
};

}  // namespace zeb
