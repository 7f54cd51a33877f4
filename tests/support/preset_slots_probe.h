#pragma once
// A stand-in for the Presets page's preview slots: registered with a page host
// beside the page under test, it counts what reaches it through the host.
#include <QCoreApplication>
#include <QObject>
#include <utility>

#include "ui/page_host.h"
#include "ui/role_preset_slots.h"

namespace zeb::test {

class PresetSlotsProbe : public QObject, public zeb::PageClient, public zeb::PresetSlots {
 public:
  MBaseDialog* PageWindow() override { return nullptr; }
  void ShowCurrentLayout() override { ++layouts_; }
  void PlaceLiveViewers() override { ++placements_; }
  // Each delivers what was posted first and hands over the count since the last call.
  int TakeLayoutsShown() {
    QCoreApplication::processEvents();
    return std::exchange(layouts_, 0);
  }
  int TakeViewersPlaced() {
    QCoreApplication::processEvents();
    return std::exchange(placements_, 0);
  }

 private:
  int layouts_ = 0;
  int placements_ = 0;
};

// A registered page with nothing of its own: what a panel of a page needs of its page.
struct PlainPage : zeb::PageClient {
  MBaseDialog* PageWindow() override { return nullptr; }
};

// A page host owned by the test's main window, with the probe and the page under test registered.
struct ProbedHost {
  explicit ProbedHost(zeb::MessageTarget* owner) : host(owner) { host.Register(&probe, -1, {}); }
  void Add(zeb::PageClient* page) { host.Register(page, -1, {}); }
  zeb::PageHost host;
  PresetSlotsProbe probe;
};

}  // namespace zeb::test
