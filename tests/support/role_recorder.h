#pragma once
// Stand-ins for the pages a page under test reaches through the page host's
// roles: each call is written to one log, in the order it came.
#include <QCoreApplication>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "ui/page_host.h"
#include "ui/role_input.h"
#include "ui/role_layer.h"
#include "ui/role_output.h"

namespace zeb::test {

struct RoleCall {
  std::string what;  // the role's member, e.g. "FollowSelection"
  int a = 0;
  int b = 0;
  std::array<unsigned char, 24> bytes{};  // the geometry a call carried
  int bus = -1;  // the stand-in of a layer page: 0 Main, 1 AUX
  friend bool operator==(const RoleCall& x, const RoleCall& y) = default;
};

class RoleLog {
 public:
  // Runs what was queued (a call made as a posted message would be) first.
  std::vector<RoleCall> Of(const std::string& what) {
    QCoreApplication::processEvents();
    std::vector<RoleCall> out;
    for (const RoleCall& c : calls)
      if (c.what == what) out.push_back(c);
    return out;
  }
  std::vector<RoleCall> calls;
};

// The panels and the output page a layer page reaches.
class PanelsStandIn : public PageClient,
                      public LayerPanel,
                      public LayerKeyer,
                      public OutputPanel,
                      public OutputCards,
                      public InputPanelTiles {
 public:
  explicit PanelsStandIn(RoleLog& log) : log_(log) {}
  MBaseDialog* PageWindow() override { return nullptr; }
  void FollowSelection(int layer, bool keyerFollows) override {
    keyerLayer_ = keyerFollows ? layer : keyerLayer_;
    log_.calls.push_back({"FollowSelection", layer, keyerFollows ? 1 : 0});
  }
  int KeyerLayer() const override { return keyerLayer_; }
  void FollowLayer(int layer) override { log_.calls.push_back({"FollowLayer", layer}); }
  void ShowOutput(const unsigned char (&geometry)[24], int output) override {
    RoleCall c{"ShowOutput", output};
    std::memcpy(c.bytes.data(), geometry, c.bytes.size());
    log_.calls.push_back(c);
  }
  void RedrawOutputCard() override { log_.calls.push_back({"RedrawOutputCard"}); }
  void SelectInputTile(int inputKey, int sub) override { log_.calls.push_back({"SelectInputTile", inputKey, sub}); }
  void InputCropChanged(int inputKey, int part) override { log_.calls.push_back({"InputCropChanged", inputKey, part}); }
  void SetPreviewSnapshot(bool on) override { log_.calls.push_back({"SetPreviewSnapshot", on ? 1 : 0}); }

 private:
  RoleLog& log_;
  int keyerLayer_ = -1;
};

// A layer page of one bus, as the panels, the output page and the rear panel reach it.
class BusPageStandIn : public PageClient, public BusOutputs, public BusLayers {
 public:
  BusPageStandIn(RoleLog& log, OutputBus bus) : log_(log), bus_(bus) {}
  MBaseDialog* PageWindow() override { return nullptr; }
  OutputBus Bus() const override { return bus_; }
  void PickOutput(int output) override { Note("PickOutput", output); }
  void SwitchOutput(int output, int on) override { Note("SwitchOutput", output, on); }
  void TakeOutputGeometry(const unsigned char (&geometry)[24]) override {
    RoleCall c{"TakeOutputGeometry"};
    c.bus = Side();
    std::memcpy(c.bytes.data(), geometry, c.bytes.size());
    log_.calls.push_back(c);
  }
  void LayerEdited(int layer) override { Note("LayerEdited", layer); }
  void RefreshLayerCrop(int layer) override { Note("RefreshLayerCrop", layer); }

 protected:
  // Every call notes the bus of the page that took it (0 Main, 1 AUX).
  int Side() const { return bus_ == OutputBus::Aux ? 1 : 0; }
  void Note(const char* what, int a, int b = 0) {
    RoleCall c{what, a, b};
    c.bus = Side();
    log_.calls.push_back(c);
  }

 private:
  RoleLog& log_;
  OutputBus bus_;
};

// The Main layer page also takes the output boxes dropped from the output page.
class MainPageStandIn : public BusPageStandIn, public OutputDropTarget {
 public:
  explicit MainPageStandIn(RoleLog& log) : BusPageStandIn(log, OutputBus::Main) {}
  void DropOutput(const std::int32_t (&pair)[2], Point screen) override {
    Note("DropOutput", pair[0], pair[1]);
    dropPoint = screen;
  }
  Point dropPoint;
};

// The AUX page also takes its loop functions picked from outside.
class AuxPageStandIn : public BusPageStandIn, public LoopFunctions {
 public:
  explicit AuxPageStandIn(RoleLog& log) : BusPageStandIn(log, OutputBus::Aux) {}
  void PickLoopFunction(int function) override { Note("PickLoopFunction", function); }
};

}  // namespace zeb::test
