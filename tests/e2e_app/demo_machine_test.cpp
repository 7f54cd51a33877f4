// The machines zeb-sim plays, as the program's Destination page shows them:
// for each model, the rear panel of the simulated machine against the slot
// table of its chassis (which slots are output, input and LINK slots, which
// have a place on the panel). Output sockets in output slots, inputs in input
// slots with their signal marks, and no input labelled as an output board.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <map>
#include <set>

#include "core/system_context.h"
#include "machines/destination_dlg.h"
#include "machines/machine_ids.h"
#include "machines/rear_panel.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "tests/ui/gallery.h"

namespace {

using zeb::test::Pump;
using zeb::test::SimMachine;
using zeb::test::SimRunner;

// The chassis as the panel draws them: output slots that have a place and draw
// their sockets, input slots on the visible part of the panel, the LINK slot.
struct Chassis {
  int model;
  std::set<int> shownOutputSlots;
  std::set<int> inputSlots;
  int linkSlot;  // -1: none
  int inputRecords;
};
const Chassis kChassis[] = {
    {5, {0, 1, 2}, {3, 4, 5, 6, 7, 8, 9, 10}, -1, 20},
    {6, {1, 2, 5}, {6, 7, 8, 9, 10, 11}, 12, 28},
    {8, {0, 1, 2, 3, 4}, {7, 8, 9, 10, 11, 12, 13, 14, 15}, 6, 40},
};

constexpr int kSignals = 12, kOutputs = 4;

class DemoMachine : public ::testing::TestWithParam<Chassis> {};

TEST_P(DemoMachine, RearPanelFollowsTheSlotTable) {
  const Chassis& ch = GetParam();
  zeb::test::EnsureApp();
  SimRunner sim({SimMachine{"127.0.0.2", ch.model, "02:00:00:00:00:02", kSignals, kOutputs}}, SimRunner::Mode::Process);
  ASSERT_TRUE(sim.Start());
  zeb::test::MainWindowRun run(sim.BasePort());
  zeb::test::ShownMainWindow shown;
  CZEB_T1Dlg& main = shown.main;
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(Pump([&] { return c.machines.size() == 1 && !c.inquiryRunning && c.connected; }, 60000));
  main.PageButton(PAGE_DESTINATION).click();
  ZEB_MachineBackDlg* rear = main.Destination().RearPanel();
  ASSERT_NE(rear, nullptr);
  rear->resize(1818, 500);  // the panel at the size of a 1920-pixel screen
  Pump([] { return false; }, 200);
  ASSERT_EQ(rear->Model(), ch.model);

  std::map<QString, int> slotOf;  // label -> slot
  for (int s = 0; s < ZEB_MachineBackDlg::kSlots; ++s)
    for (int p = 0; p < RearSlot::kPorts; ++p)
      if (!rear->Slot(s).label[p].isEmpty()) slotOf[rear->Slot(s).label[p]] = s;

  // Every main output board in a slot that draws its sockets.
  for (int o = 1; o <= kOutputs; ++o)
    for (const char* kind : {"MAIN%1", "AUX%1"}) {
      const QString label = QString::fromLatin1(kind).arg(o);
      ASSERT_TRUE(slotOf.count(label)) << label.toStdString();
      EXPECT_TRUE(ch.shownOutputSlots.count(slotOf[label])) << label.toStdString() << " in slot " << slotOf[label];
    }
  // Every input in a visible input slot (LINK inputs in the LINK slot), numbered once, with
  // the signal mark on the inputs that carry one, and labelled with its own socket type.
  const int plain = ch.linkSlot < 0 ? ch.inputRecords : ch.inputRecords - 4;
  for (int n = 1; n <= plain; ++n) {
    const QString label = QString::number(n);
    ASSERT_TRUE(slotOf.count(label)) << n;
    const int s = slotOf[label];
    EXPECT_TRUE(ch.inputSlots.count(s)) << "input " << n << " in slot " << s;
    const RearSlot& slot = rear->Slot(s);
    for (int p = 0; p < RearSlot::kPorts; ++p)
      if (slot.label[p] == label) {
        EXPECT_EQ(slot.signal[p], n <= kSignals ? 1 : 0) << "input " << n;
      }
  }
  for (int k = 1; ch.linkSlot >= 0 && k <= 4; ++k) {
    const QString label = QStringLiteral("LINK%1").arg(k);
    ASSERT_TRUE(slotOf.count(label)) << k;
    EXPECT_EQ(slotOf[label], ch.linkSlot) << label.toStdString();
  }
  const MachineState* st = c.GetCurrentState();
  ASSERT_NE(st, nullptr);
  for (const InputRecord& in : st->inputs) {
    if (!in.IsPresent()) continue;
    const QString source = c.GetSourceLabel(in.IPBOARDSLOT, in.IPBOARDINDEX, st, 0);
    EXPECT_TRUE(source.endsWith(QStringLiteral("HDMI")) || source.endsWith(QStringLiteral("LINK")))
        << source.toStdString();
  }

  // Drawn: the green signal frame along each input with a signal.
  QImage image(rear->size(), QImage::Format_RGB32);
  {
    QPainter painter(&image);
    rear->DrawPanel(&painter);
  }
  for (int n = 1; n <= kSignals; ++n) {
    const RearSlot& slot = rear->Slot(slotOf[QString::number(n)]);
    for (int p = 0; p < RearSlot::kPorts; ++p)
      if (slot.label[p] == QString::number(n)) {
        EXPECT_EQ(image.pixel(slot.portRect[p].left, slot.portRect[p].top + 10), qRgb(0, 255, 0)) << "input " << n;
      }
  }
  gallery::Shoot(rear, QStringLiteral("demo_machine_model%1").arg(ch.model));
}

INSTANTIATE_TEST_SUITE_P(Models, DemoMachine, ::testing::ValuesIn(kChassis),
                         [](const auto& info) { return "Model" + std::to_string(info.param.model); });

}  // namespace
