#pragma once
// The main window's popups besides the busy window: the on-screen keyboard,
// the number-entry window, the status strip and the lock screen.
#include "mainwindow/keyboard_dlg.h"
#include "mainwindow/lock_screen.h"
#include "mainwindow/number_entry_dlg.h"
#include "mainwindow/status_strip.h"
