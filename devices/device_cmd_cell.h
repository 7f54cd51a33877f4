#pragma once
// One command button of the media-server page: a rounded box with the device
// name in a label box, a send button under it carrying the command name, and
// a delete button in its top right corner. The page paints the box; only the
// two buttons are windows (children of the page).
#include <QString>

#include "core/rect.h"

class CGdipButton;
class QFont;
class QPainter;
class QWidget;

namespace zeb {

struct CmdCellGeometry {
  Rect label, name, corner;
};
// The inner rectangles of a cell: a = (height - 10) / 3; the label box a high,
// the name box 2a high below it, the 16 x 16 corner at the top right.
CmdCellGeometry ComputeCmdCellGeometry(const Rect& r);

class DeviceCmdCell {
 public:
  // sendId 8192 + index, deleteId 12288 + index; buttons hidden until shown.
  DeviceCmdCell(QWidget* page, int sendId, unsigned sendPicture, int deleteId, unsigned deletePicture);
  ~DeviceCmdCell();
  DeviceCmdCell(const DeviceCmdCell&) = delete;
  DeviceCmdCell& operator=(const DeviceCmdCell&) = delete;

  void Draw(QPainter* p, bool selected, bool hidden, bool selectionPicture) const;
  void SetCellRect(const Rect& r);
  const Rect& GetRect() const { return rect_; }
  void SetCellVisible(bool show);
  void ShowSendButton(bool show);
  void SetButtonFont(const QFont* font);
  void SetDeviceName(const QString& t) { device_ = t; }
  void SetCommandName(const QString& t);
  const QString& DeviceName() const { return device_; }
  const QString& CommandName() const { return command_; }
  CGdipButton* SendButton() const { return send_; }
  CGdipButton* DeleteButton() const { return delete_; }

 private:
  Rect rect_{10, 10, 20, 20};
  CmdCellGeometry geo_{};
  QString device_, command_;
  CGdipButton* send_;
  CGdipButton* delete_;
  bool sendShown_ = true;
  bool visible_ = false;
};

}  // namespace zeb
