#pragma once
// The main window's message and route values the layer pages send and receive
// (header-only constants; the pages do not link against the main window).
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
