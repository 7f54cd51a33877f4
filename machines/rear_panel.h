#pragma once
// The rear panel of the current machine, embedded in the Destination page
// below the machine cards: a chassis of 16 board slots with up to 4 ports
// each. Output boards show their MAIN/AUX/PVW/LOOP sockets, input boards one
// socket picture per input with its number, whether it carries a signal and
// at what resolution. A click on a port opens the page that edits it.
//
// Three chassis are drawn, chosen by the model code of the current machine
// (the high 4 bits of its control board's model word): 5 and 6 with the slots
// as horizontal rows in two columns, 8 with 15 vertical columns (slot 5 has
// no place there) and the socket pictures turned. Any other code draws nothing.
#include <QFont>
#include <QString>
#include <array>
#include <map>

#include "core/rect.h"
#include "ui/image_utils.h"
#include "ui/mbase_dialog.h"

struct InputRecord;

struct RearSlot {
  static constexpr int kPorts = 4;
  zeb::Rect slotRect;                          // empty: no place in this chassis
  std::array<zeb::Rect, kPorts> portRect{};    // the socket picture; click target
  std::array<std::uint8_t, kPorts> portCode{}; // input type, or board code of an output board
  std::array<zeb::Rect, kPorts> labelRect{};   // the label box; click target
  std::array<QString, kPorts> label;
  std::array<int, kPorts> signal{};            // input with a signal
  std::array<int, kPorts> outputActive{};      // output port with status 0xA
  std::array<ImageHolder, kPorts> picture;
  std::array<QString, kPorts> resolution;      // "%dx%d"
  std::array<zeb::Rect, kPorts> resolutionRect{};
};

class ZEB_MachineBackDlg : public MBaseDialog {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 173;
  static constexpr int kSlots = 16;

  explicit ZEB_MachineBackDlg(QWidget* parent = nullptr);
  ~ZEB_MachineBackDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;

  // The Destination page's relays of the device events.
  void ApplyModel();            // device information
  void LayoutOutputs();         // board table
  void LayoutInputs();          // input records
  void RefreshOutputStates();   // end of an inquiry (board versions)
  void RefreshInput(int position);  // one input record changed
  void ClearSlots();
  void LayoutSlots();

  // A click at p (client coordinates): the page command and the selection
  // message go to the main window (the parent of the Destination page).
  void OnLButtonDown(zeb::Point p);
  // Draws the whole panel (client colour first).
  void DrawPanel(QPainter* dc);

  // Model state (tests and the drawing read it).
  int Model() const { return model_; }
  void SetModelForTest(int model) { model_ = model; }
  const RearSlot& Slot(int i) const { return slots_[static_cast<std::size_t>(i)]; }
  const QFont& PortFont() const { return portFont_; }
  // Slots whose ports are outputs: 0..2 for model 5, 0..5 otherwise.
  static bool IsOutputSlot(int model, int slot);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  RearSlot& S(int i) { return slots_[static_cast<std::size_t>(i)]; }
  // The generic picture, label and resolution rectangles of port p of slot s, spacing g.
  void PlacePort(RearSlot& s, int p, int g) const;
  int Spacing() const;
  void LoadPicture(RearSlot& s, int p, unsigned id) const;
  void LayoutInput(const InputRecord& in, int g);
  int ActiveConnector(int mode) const;
  void InvalidatePort(const RearSlot& s, int p);
  void PostToMainWindow(unsigned msg, zeb::WPARAM w, zeb::LPARAM l) const;
  // After the page switch posted before it: the layer page of the bus picks the
  // output (aux: an AUX output), or the AUX page picks a loop function (function >= 0).
  void PickOutputLater(bool aux, int output, int function = -1) const;
  // The inputs panel chooses the tile of the input (slot | port << 8), from the event loop.
  void ChooseInputLater(int inputKey) const;

  std::array<RearSlot, kSlots> slots_;
  // Each socket picture decoded (and turned) once; the ports share it.
  mutable std::map<unsigned, QImage> pictures_;
  QFont portFont_;
  int model_ = 8;
};
