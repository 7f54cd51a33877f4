#pragma once
// A floating drag image: a small top-level window showing a picture that
// follows the pointer while something is dragged out of a page. It takes no
// input (the pointer and the drop go to whatever lies below), never takes the
// focus and stays above the program's windows. The page that drags moves it
// from its own mouse handlers; nothing here grabs the pointer.
#include <QPixmap>
#include <QPoint>
#include <memory>

class QWidget;

namespace zeb {

class DragImage {
 public:
  DragImage();
  ~DragImage();
  DragImage(const DragImage&) = delete;
  DragImage& operator=(const DragImage&) = delete;

  // Shows the picture with its hot spot under the screen point.
  void Begin(const QPixmap& picture, QPoint hotSpot, QPoint screen);
  // Moves the picture so that its hot spot is under the screen point.
  void Move(QPoint screen);
  // Hides or shows the picture for a moment (while the page below repaints).
  void Show(bool show);
  // Hides the picture and lets its window go.
  void End();
  bool IsActive() const { return window_ != nullptr; }
  // The floating window while active, else null (tests look at it).
  QWidget* Window() const;

 private:
  class Frame;
  std::unique_ptr<Frame> window_;
  QPoint hotSpot_;
};

}  // namespace zeb
