#pragma once
// The application object for the dialog, button and picture tests, and a
// parent window that records the messages posted to it.
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QWidget>
#include <vector>

#include "platform/messages.h"
#include "tests/support/recording_host.h"
#include "tests/support/widget_app.h"

namespace kitbase_test {

inline void EnsureApp() { zeb::test::EnsureWidgetApp("test_ui", true); }

struct AppInit {
  AppInit() { EnsureApp(); }
};

using zeb::test::Posted;
using Host = zeb::test::RecordingHost;

}  // namespace kitbase_test
