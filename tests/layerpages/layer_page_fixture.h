// A Main layer page as the main window drives it, for the tests of inputs, keys
// and lamps: a recording main window, the link port's recorder, and a machine
// with Main display choice 0 (bank 1 edited), output 0 on at (0, 0) 1920 x 1080,
// inputs 0..3 with a signal, layers closed and numbered by slot.
#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <array>
#include <cstring>
#include <vector>

#include "canvas/picture_ctrl.h"
#include "core/system_context.h"
#include "layerpages/main_dlg.h"
#include "ui/shell_messages.h"
#include "tests/core/device_fixture.h"
#include "tests/support/preset_slots_probe.h"
#include "tests/support/role_recorder.h"
#include "tests/support/widget_app.h"

namespace zeb::test {

struct HostMsg {
  unsigned msg;
  WPARAM w;
  LPARAM l;
};

class RecordingMainWindow : public QWidget, public MessageTarget {
 public:
  LRESULT HandleMessage(unsigned msg, WPARAM w, LPARAM l) override {
    got.push_back({msg, w, l});
    return 0;
  }
  // The messages of one kind, posted ones included.
  std::vector<HostMsg> Of(unsigned msg) {
    QCoreApplication::processEvents();
    std::vector<HostMsg> out;
    for (const HostMsg& m : got)
      if (m.msg == msg) out.push_back(m);
    return out;
  }
  std::vector<HostMsg> got;

 protected:
  bool event(QEvent* e) override { return DeliverMessageEvent(this, e) || QWidget::event(e); }
};

struct Cmd {
  int code;
  std::array<std::uint8_t, 32> p;
};

// Output o of the current machine's edited Main bank 1 on at (x, 0), 1920 x 1080, its board present.
inline void EnableOutput(int o, int x) {
  MachineState& s = *GetSystemContext().GetCurrentState();
  s.boards[o].OPBOARDSLOT = std::uint8_t(o), s.boards[o].OPBOARDACKED = 1;
  OutputRecord& r = s.mainBlocks[1].outputs[o];
  r.OPBOARDSLOT = std::uint8_t(o);
  r.OUTPUTHS = x, r.OUTPUTVS = 0, r.OUTPUTHACT = 1920, r.OUTPUTVACT = 1080, r.OUTPUTONOFF = 1;
}

// The standard machine as the current one (Main display choice 0, so bank 1 is
// edited; inputs 0..3 on slot 2 with a 1920 x 1080 signal; layers closed and
// numbered by slot; output 0 on at (0, 0)) and a Main page on `host` in layer
// edit mode, its boxes built.
inline ZEB_MainDlg* OpenStandardMainPage(QWidget& host) {
  ResetContext();
  CSystemContext& c = GetSystemContext();
  MachineRecord r;
  std::strcpy(r.ipText, "127.0.0.1");
  r.current = 1;
  MachineState& s = r.state;
  s.mainProgramBlock = 0, s.auxProgramBlock = 0;
  for (int i = 0; i < MachineState::kInputs; ++i) {
    InputRecord& in = s.inputs[i];
    in.IPBOARDSLOT = i < 4 ? 2 : 255, in.IPBOARDINDEX = i < 4 ? std::uint8_t(i) : 255;
    if (i < 4) in.IPBOARDCAPHACTSTD = 1920, in.IPBOARDCAPVACTSTD = 1080, in.inputNumber = std::uint8_t(i);
    if (i < 4) c.inputByNumber[i] = {in.IPBOARDSLOT, in.IPBOARDINDEX};
  }
  for (int b = 0; b < 2; ++b)
    for (int k = 0; k < 16; ++k) s.mainBlocks[b].layers[k].VSKEY = std::uint8_t(k);
  c.machines.push_back(r);
  c.connected = 1;
  EnableOutput(0, 0);
  host.resize(1280, 800);
  host.show();
  auto* page = new ZEB_MainDlg(&host);
  page->setGeometry(0, 0, 1280, 800);
  page->show();
  page->UpdateCanvasArea();
  page->RebuildOutputCells(0);
  page->RebuildOutputCells(1);
  page->SetEditMode(MAIN_MODE_LAYERS);
  page->SwitchEditMode(MAIN_MODE_LAYERS);
  page->ShowLayerCells(true);
  RecordingLink::Clear();
  return page;
}

class MainPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    page = OpenStandardMainPage(host);
    pages.Add(page);
    pages.Add(&panels);
    RecordingLink::Clear();
    host.got.clear();
  }
  void TearDown() override {
    delete page;
    ResetContext();
  }
  static MachineState& State() { return *GetSystemContext().GetCurrentState(); }
  static LayerRecord& Layer(int s) { return State().mainBlocks[1].layers[s]; }
  // Open layers at the given slots (source input 0, 400 x 300 at x = 100 * slot), boxes built.
  void OpenLayers(std::initializer_list<int> which) {
    for (int s : which) {
      LayerRecord& l = Layer(s);
      l.VSONOFF = 1, l.VSBOARDSLOT = 2, l.VSBOARDINDEX = 0;
      l.VSHS = 100 * s, l.VSVS = 0, l.VSHACT = 400, l.VSVACT = 300;
      l.VSZOOMHORG = 1920, l.VSZOOMVORG = 1080, l.VSZOOMHACT = 1920, l.VSZOOMVACT = 1080;
    }
    page->RebuildLayerCells();
    RecordingLink::Clear();
    host.got.clear();
    LayoutsShown();
    roles.calls.clear();
  }
  void Select(int slot) {
    SendMessage(page, UM_CELL_SELECTED, reinterpret_cast<WPARAM>(page->LayerBox(slot)));
    RecordingLink::Clear();
    host.got.clear();
    LayoutsShown();
    roles.calls.clear();
  }
  // How often the preset slots were told to draw the layout again since the last look.
  int LayoutsShown() { return pages.probe.TakeLayoutsShown(); }
  static std::vector<Cmd> Commands() {
    std::vector<Cmd> out;
    for (const Sent& s : RecordingLink::Commands()) {
      Cmd c{s.code, {}};
      std::copy(s.bytes.begin(), s.bytes.end(), c.p.begin());
      out.push_back(c);
    }
    RecordingLink::Clear();
    return out;
  }
  static std::vector<int> Codes(const std::vector<Cmd>& c) {
    std::vector<int> out;
    for (const Cmd& k : c) out.push_back(k.code);
    return out;
  }
  // The layer command layout: x, y, width, height as the low three bytes from P14, P17, P20, P23.
  static Rect LayerRectIn(const Cmd& c) {
    auto s24 = [&](int at) {
      const int v = c.p[at] | c.p[at + 1] << 8 | c.p[at + 2] << 16;
      return v & 0x800000 ? v - 0x1000000 : v;
    };
    return {s24(14), s24(17), s24(14) + s24(20), s24(17) + s24(23)};
  }

  struct AppInit {
    AppInit() { EnsureWidgetApp("test_layerpages", true); }
  } app_;
  RecordingLink link;
  RecordingMainWindow host;
  ProbedHost pages{&host};
  // The panels the page reaches through its host.
  RoleLog roles;
  PanelsStandIn panels{roles};
  ZEB_MainDlg* page = nullptr;
};

}  // namespace zeb::test
