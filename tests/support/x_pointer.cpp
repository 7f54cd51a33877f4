#include "tests/support/x_pointer.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QElapsedTimer>
#include <QFont>
#include <QThread>
#include <QWidget>

#ifdef ZEB_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif

namespace zeb::test {

namespace {

// A short turn of the event loop: the server's events are read and dispatched.
void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
}

}  // namespace

#ifdef ZEB_HAVE_XTEST

struct XPointer::Impl {
  Display* display = nullptr;
};

XPointer::XPointer() : impl_(std::make_unique<Impl>()) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return;
  impl_->display = XOpenDisplay(nullptr);
  if (!impl_->display) return;
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(impl_->display, &event, &error, &major, &minor)) {
    XCloseDisplay(impl_->display);
    impl_->display = nullptr;
  }
}

XPointer::~XPointer() {
  if (impl_->display) XCloseDisplay(impl_->display);
}

bool XPointer::Ok() const { return impl_->display != nullptr; }

void XPointer::MoveTo(QPoint global) {
  if (!Ok()) return;
  XTestFakeMotionEvent(impl_->display, -1, global.x(), global.y(), CurrentTime);
  XSync(impl_->display, False);
  Settle(40);
}

void XPointer::Click(QPoint global) {
  if (!Ok()) return;
  MoveTo(global);
  XTestFakeButtonEvent(impl_->display, 1, True, CurrentTime);
  XSync(impl_->display, False);
  Settle(30);
  XTestFakeButtonEvent(impl_->display, 1, False, CurrentTime);
  XSync(impl_->display, False);
  Settle(80);
}

void XPointer::Press(QPoint global) {
  if (!Ok()) return;
  MoveTo(global);
  XTestFakeButtonEvent(impl_->display, 1, True, CurrentTime);
  XSync(impl_->display, False);
  Settle(80);
}

void XPointer::Release() {
  if (!Ok()) return;
  XTestFakeButtonEvent(impl_->display, 1, False, CurrentTime);
  XSync(impl_->display, False);
  Settle(80);
}

#else

struct XPointer::Impl {};
void XPointer::Press(QPoint) {}
void XPointer::Release() {}
XPointer::XPointer() : impl_(std::make_unique<Impl>()) {}
XPointer::~XPointer() = default;
bool XPointer::Ok() const { return false; }
void XPointer::MoveTo(QPoint) {}
void XPointer::Click(QPoint) {}

#endif

void XPointer::Click(const QWidget& widget) { Click(widget.mapToGlobal(widget.rect().center())); }
void XPointer::Press(const QWidget& widget) { Press(widget.mapToGlobal(widget.rect().center())); }

}  // namespace zeb::test

namespace zeb::test {

bool EnsureXProgramApp() {
  if (!QApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    static int argc = 3;
    static char name[] = "test_x_program", opt[] = "-platform", xcb[] = "xcb";
    static char* argv[] = {name, opt, xcb, nullptr};
    new QApplication(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  }
  return QGuiApplication::platformName() == QStringLiteral("xcb");
}

void SaveScreen(const QString& name) {
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect all = screen->virtualGeometry();
  screen->grabWindow(0, all.x(), all.y(), all.width(), all.height()).save(dir + "/" + name);
}

}  // namespace zeb::test
