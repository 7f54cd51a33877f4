#pragma once
// Disabling a top-level window the way the system disables a dialog's owner:
// no user input (mouse, keyboard, wheel, touch, tablet, context menu,
// shortcuts, drops) reaches the window or the
// widgets inside it while it is blocked, but nothing else changes: the
// widgets keep their own enabled state and look, and the keyboard focus stays
// where it was (an edit keeps its text and its caret and sends no finish).
// Top-level windows owned by the blocked one (tool windows, popups, the busy
// window) are windows of their own and stay usable.
//
// A close request still passes: on this window system a close from the title
// bar and the program's own close() arrive alike, and the window's close
// handler decides.
//
// One application event filter does the work; it is installed with the first
// block. Blocking is not counted: the last call wins, as with the system's
// enable flag.
class QWidget;

namespace zeb {

void BlockWindowInput(QWidget* window, bool block);
bool IsWindowInputBlocked(const QWidget* window);

}  // namespace zeb
