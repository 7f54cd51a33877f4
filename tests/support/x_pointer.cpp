/*
 * Sends pointer and key input to the X server through the XTEST extension, on a connection
 * separate from Qt's, so that widgets get it as they would from real devices. The free functions
 * wait only for the server and report success; the XPointer methods build on them and also turn
 * the event loop so that the application reacts. Without ZEB_HAVE_XTEST the free functions return
 * false and the XPointer methods have no effect. The last part makes an application on the xcb
 * platform and saves pictures of the screen.
 */
#include "tests/support/x_pointer.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QElapsedTimer>
#include <QFont>
#include <QThread>
#include <QWidget>

#include <vector>

#ifdef ZEB_HAVE_XTEST
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace zeb::test {

namespace {

// A short turn of the event loop: the server's events are read and dispatched.
void Settle(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The pause keeps the wait from spinning; the full time is spent even when no event comes.
    QThread::msleep(2);
  }
}

#ifdef ZEB_HAVE_XTEST

// The tests' own connection to $DISPLAY, opened at the first use; null without
// a display or without the test extension.
Display* TestDisplay() {
  // The lambda runs once and its result is kept, a null one too, so DISPLAY must be set before the
  // first call of any function here that needs the connection.
  static Display* const display = [] {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return static_cast<Display*>(nullptr);
    Display* d = XOpenDisplay(nullptr);
    int event = 0, error = 0, major = 0, minor = 0;
    if (d && !XTestQueryExtension(d, &event, &error, &major, &minor)) {
      XCloseDisplay(d);
      d = nullptr;
    }
    return d;
  }();
  return display;
}

// Returns once the server has handled what was sent.
bool Flush(Display* d) {
  // Requests can wait in Xlib's buffer; XSync sends them and waits for the server. The constant
  // result lets callers return this call directly.
  XSync(d, False);
  return true;
}

bool Button(int button, bool down) {
  Display* d = TestDisplay();
  // X numbers buttons from 1, so lower values are refused before the cast to unsigned.
  if (!d || button < 1) return false;
  XTestFakeButtonEvent(d, unsigned(button), down ? True : False, CurrentTime);
  return Flush(d);
}

// The key that gives keysym, and whether Shift must be held for it (0: no such key).
KeyCode KeyFor(Display* d, KeySym keysym, bool& shift) {
  const KeyCode code = XKeysymToKeycode(d, keysym);
  // Index 0 is the plain key and index 1 the key with Shift. On a US layout "A" shares its key
  // with "a": index 0 gives "a", index 1 gives "A", so shift becomes true.
  shift = code != 0 && XkbKeycodeToKeysym(d, code, 0, 0) != keysym && XkbKeycodeToKeysym(d, code, 0, 1) == keysym;
  return code;
}

void Key(Display* d, KeyCode code, bool down) {
  XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
  XSync(d, False);
}

#endif

}  // namespace

#ifdef ZEB_HAVE_XTEST

bool HaveXPointer() { return TestDisplay() != nullptr; }

bool XMoveTo(QPoint global) {
  Display* d = TestDisplay();
  if (!d) return false;
  // Screen -1 means the one the pointer is on. CurrentTime is 0 and stands in the delay argument,
  // so the event happens at once.
  XTestFakeMotionEvent(d, -1, global.x(), global.y(), CurrentTime);
  return Flush(d);
}

bool XButtonDown(int button) { return Button(button, true); }
bool XButtonUp(int button) { return Button(button, false); }

bool XClickAt(QPoint global, int button) {
  return XMoveTo(global) && XButtonDown(button) && XButtonUp(button);
}

bool XDoubleClick(const QWidget* w, QPoint at) {
  if (!XClickAt(w->mapToGlobal(at))) return false;
  // The pointer stays put and the second click follows soon enough to count as a double click. No
  // event loop turns here, so the caller must turn it before checking the effect.
  QThread::msleep(80);
  return XButtonDown(1) && XButtonUp(1);
}

bool XKey(const QString& keys) {
  Display* d = TestDisplay();
  if (!d || keys.isEmpty()) return false;
  static const struct {
    const char* name;
    const char* keysym;
  } kModifiers[] = {{"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"alt", "Alt_L"}, {"super", "Super_L"}};
  // All names are resolved before any key goes down, so an unknown one returns false with nothing
  // left pressed. "ctrl+shift+s" presses Control_L, Shift_L and s, then releases them in reverse.
  std::vector<KeyCode> codes;
  for (const QString& part : keys.split(QLatin1Char('+'))) {
    // Anything but the four modifiers is taken as an X keysym name, where case matters, such as
    // "Return". A "+" only separates, so that key has to be written "plus".
    QByteArray name = part.toLatin1();
    for (const auto& m : kModifiers)
      if (part.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0) name = m.keysym;
    const KeySym keysym = XStringToKeysym(name.constData());
    const KeyCode code = keysym == NoSymbol ? 0 : XKeysymToKeycode(d, keysym);
    if (code == 0) return false;
    codes.push_back(code);
  }
  for (KeyCode c : codes) Key(d, c, true);
  for (auto c = codes.rbegin(); c != codes.rend(); ++c) Key(d, *c, false);
  return true;
}

bool XType(const QString& text) {
  Display* d = TestDisplay();
  if (!d) return false;
  const KeyCode shiftKey = XKeysymToKeycode(d, XK_Shift_L);
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    // For printable ASCII the keysym equals the character code, "A" being 0x41 in both. Other
    // characters, a newline included, end the call with false, after the text before them has been
    // typed.
    if (u < 0x20 || u > 0x7E) return false;
    bool shift = false;
    const KeyCode code = KeyFor(d, KeySym(u), shift);
    if (code == 0) return false;
    if (shift) Key(d, shiftKey, true);
    Key(d, code, true);
    Key(d, code, false);
    if (shift) Key(d, shiftKey, false);
  }
  return true;
}

#else

bool HaveXPointer() { return false; }
bool XMoveTo(QPoint) { return false; }
bool XButtonDown(int) { return false; }
bool XButtonUp(int) { return false; }
bool XClickAt(QPoint, int) { return false; }
bool XDoubleClick(const QWidget*, QPoint) { return false; }
bool XKey(const QString&) { return false; }
bool XType(const QString&) { return false; }

#endif

void XPointer::MoveTo(QPoint global) {
  if (XMoveTo(global)) Settle(40);
}

void XPointer::Click(QPoint global) {
  if (!XMoveTo(global)) return;
  // The application handles the move before the press arrives, and the press before the release.
  Settle(40);
  XButtonDown(1);
  Settle(30);
  XButtonUp(1);
  Settle(80);
}

// Leaves the button down, so MoveTo calls up to Release make a drag.
void XPointer::Press(QPoint global) {
  if (!XMoveTo(global)) return;
  Settle(40);
  XButtonDown(1);
  Settle(80);
}

void XPointer::Release() {
  if (XButtonUp(1)) Settle(80);
}

void XPointer::Click(const QWidget& widget) { Click(widget.mapToGlobal(widget.rect().center())); }
void XPointer::Press(const QWidget& widget) { Press(widget.mapToGlobal(widget.rect().center())); }

}  // namespace zeb::test

namespace zeb::test {

bool EnsureXProgramApp() {
  if (!QApplication::instance()) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return false;
    // Qt needs this attribute set before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    static int argc = 3;
    static char name[] = "test_x_program", opt[] = "-platform", xcb[] = "xcb";
    // QApplication keeps referring to argc and argv, hence the statics. The -platform option
    // selects xcb whatever QT_QPA_PLATFORM says.
    static char* argv[] = {name, opt, xcb, nullptr};
    new QApplication(argc, argv);
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  }
  // An application made earlier is left as it is, and the answer is false if it runs on another
  // platform, such as offscreen.
  return QGuiApplication::platformName() == QStringLiteral("xcb");
}

void SaveScreen(const QString& name) {
  const QString dir = QStringLiteral(ZEB_BIN_DIR "/../gallery");
  QDir().mkpath(dir);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  // The virtual geometry spans all monitors of the desktop: two of 1920 x 1080 side by side give
  // 3840 x 1080.
  const QRect all = screen->virtualGeometry();
  screen->grabWindow(0, all.x(), all.y(), all.width(), all.height()).save(dir + "/" + name);
}

}  // namespace zeb::test
