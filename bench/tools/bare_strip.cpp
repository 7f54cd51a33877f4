// The floor of the idle script: a bare Qt program that repaints what the
// program's status strip must repaint when nothing else happens, a clock
// showing seconds (once a second, 84 x 30 pixels) and a blinking lamp (every
// 800 ms, 28 x 28 pixels), in a strip window of the same size.
#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace {
class Strip : public QWidget {
 public:
  Strip() {
    setWindowFlags(Qt::FramelessWindowHint);
    setGeometry(0, 1050, 1920, 30);
    clock_.start(1000);
    blink_.start(800);
    connect(&clock_, &QTimer::timeout, this, [this] { update(kClock); });
    connect(&blink_, &QTimer::timeout, this, [this] { update(kLamp); });
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.fillRect(e->rect(), QColor(0x48, 0x48, 0x48));
    if (kLamp.intersects(e->rect())) p.fillRect(kLamp, (phase_ = !phase_) ? Qt::green : Qt::darkGreen);
    if (kClock.intersects(e->rect())) {
      p.setPen(QColor(0xEF, 0x9C, 0x00));
      const std::time_t now = std::time(nullptr);
      std::tm t{};
      localtime_r(&now, &t);
      p.drawText(kClock, Qt::AlignLeft | Qt::AlignVCenter,
                 QString::asprintf("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec));
    }
  }

 private:
  static inline const QRect kClock{1594, 0, 84, 30};
  static inline const QRect kLamp{1762, 2, 28, 28};
  QTimer clock_, blink_;
  bool phase_ = false;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Strip strip;
  strip.show();
  return app.exec();
}
