/*
 * Keeps at most one frameless window that paints a pixmap at its own origin. Begin stores the hot
 * spot that Move subtracts from later screen points, and End destroys the window. Move, Show and
 * End do nothing while there is none.
 */
#include "ui/drag_image.h"

#include <QPainter>
#include <QWidget>

namespace zeb {

class DragImage::Frame : public QWidget {
 public:
  explicit Frame(const QPixmap& picture)
      : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
        picture_(picture) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    resize(picture_.size());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(0, 0, picture_);
  }

 private:
  QPixmap picture_;
};

// Both are defaulted here, where Frame is complete, because unique_ptr needs that to delete it.
DragImage::DragImage() = default;
DragImage::~DragImage() = default;

void DragImage::Begin(const QPixmap& picture, QPoint hotSpot, QPoint screen) {
  End();
  hotSpot_ = hotSpot;
  window_ = std::make_unique<Frame>(picture);
  // Hot spot (10, 5) at screen point (300, 200) puts the window at (290, 195).
  window_->move(screen - hotSpot_);
  window_->show();
}

void DragImage::Move(QPoint screen) {
  if (window_) window_->move(screen - hotSpot_);
}

void DragImage::Show(bool show) {
  if (window_) window_->setVisible(show);
}

void DragImage::End() {
  if (!window_) return;
  window_->hide();
  window_.reset();
}

QWidget* DragImage::Window() const { return window_.get(); }

}  // namespace zeb
