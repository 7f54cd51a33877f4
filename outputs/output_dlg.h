#pragma once
// The OUTPUT page's card column (PAGE_OUTPUT): one card per machine of the
// list with its name, IP and MAC and a 2 x 4 grid of its eight main outputs,
// coloured by the edited Main bank. On the current machine's card a click
// selects an output on the canvas, a double-click enables it, and a present
// output that is still off can be dragged onto the canvas. The page changes
// nothing itself: it tells the main window, which hands on to the canvas.
#include <QPixmap>
#include <QPoint>
#include <cstdint>

#include "core/rect.h"
#include "link/link.h"
#include "platform/messages.h"
#include "ui/drag_image.h"
#include "ui/gdip_button.h"
#include "ui/page_host.h"
#include "ui/role_output.h"

struct MachineState;

class ZEB_OutputDlg : public CHostedPage, public zeb::OutputCards {
  Q_OBJECT
 public:
  static constexpr unsigned IDD = 166;
  static constexpr int IDC_SEND_OUTPUT_DATA = 1255;
  static constexpr int kDragSlack = 5;  // pixels the pointer may move before a press becomes a drag
  explicit ZEB_OutputDlg(QWidget* parent = nullptr);
  ~ZEB_OutputDlg() override;

  bool OnInitDialog() override;
  void ApplyLanguage() override;
  zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM wParam, zeb::LPARAM lParam) override;

  // An output of the Main bus changed on the Main layer page: the current card repaints.
  void RedrawMachineCard(zeb::WPARAM /*unused*/);
  void RedrawOutputCard() override { RedrawMachineCard(0); }
  // Main output bank 1 came again: a shown page repaints.
  void OnDeviceEvent(int id, int) override {
    if (id == EVT_MAIN_OUTPUT_1 && isVisible()) update();
  }
  // The hidden "Send Output Data" button: clears the edited Main bank on the
  // machine and sends its eight outputs.
  void OnSendOutputData();

  // Geometry, client pixels.
  static zeb::Rect InnerRect(const zeb::Rect& client);
  static int ColumnWidth(const zeb::Rect& client);
  static zeb::Rect CardRect(const zeb::Rect& client, int k);
  static zeb::Rect BoxRect(const zeb::Rect& card, int i);
  // The Main bank a card shows (the edited one), or -1 for none.
  static int ShownBank(const MachineState& s);
  // The picture under the pointer while output i (0..7) is dragged: the left
  // 128 x 69 pixels of the drag bitmap, its caption band naming the output.
  static QPixmap OutputDragPicture(const QPixmap& bitmap, int output);

  // The {machine number, output} pair the last press or double-click picked.
  const std::int32_t* PickedOutput() const { return picked_; }
  bool DragArmed() const { return armed_; }
  bool DragStarted() const { return started_; }
  const zeb::DragImage& Drag() const { return drag_; }

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  zeb::Rect Client() const { return {0, 0, width(), height()}; }
  // The current machine's card, its index in the list, or -1.
  int CurrentCard() const;
  // The box of the current card under p, or -1.
  int BoxAt(QPoint p, zeb::Rect* box) const;
  void BeginOutputDrag(QPoint screen);
  // The Main layer page, which shows the Main bus's outputs (null before it is registered).
  zeb::BusOutputs* MainOutputs() const { return zeb::BusOutputsOf(Host(), zeb::OutputBus::Main); }

  bool armed_ = false;
  bool started_ = false;
  std::int32_t picked_[2]{};
  std::int32_t dropPoint_[2]{};
  QPixmap dragBitmap_;
  zeb::DragImage drag_;
  QPoint pressPoint_;
  zeb::Rect pressedBox_;
  CGdipButton sendButton_;
};
