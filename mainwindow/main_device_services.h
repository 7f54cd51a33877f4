#pragma once
// The device side of the main window: the services the core calls (device
// events, keyboard keys, panel functions, key lamps, the panel critical
// section and the event timers). CZEB_T1Dlg derives from it.
#include <QObject>

#include "core/main_window_services.h"

class CMainDeviceServices : public CMainWindowServices {
 public:
  // host: the main window object that receives the posted messages and owns the timers.
  explicit CMainDeviceServices(QObject* host) : host_(host) {}

  void PostDeviceEvent(int id, int value) override { lastEventId_ = id; lastEventValue_ = value; }

 protected:
  QObject* host_;
  int lastEventId_ = 0;
  int lastEventValue_ = 0;
};
