// The main window against two simulated machines on different loopback
// addresses (models 8 and 6): both cards with their texts, the current card
// amber, a machine whose heartbeats stop outlined red with the status lamp
// going out once, the connect sequence to the other machine when it is
// selected, and a group of both that "Comfirm" stores in the project file.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "core/files/project_list.h"
#include "core/files/project_paths.h"
#include "core/seams.h"
#include "core/system_context.h"
#include "machines/destination_dlg.h"
#include "machines/machine_ids.h"
#include "machines/rear_panel.h"
#include "mainwindow/zeb_t1dlg.h"
#include "tests/e2e_app/program_by_pointer.h"
#include "tests/support/main_window_run.h"
#include "tests/support/sim_runner.h"
#include "ui/gdip_button.h"

namespace {

using zeb::test::SimMachine;
using zeb::test::SimRunner;
using zeb::test::EnsureApp;
using zeb::test::MainWindowRun;
using zeb::test::Pump;

// Payloads of the log lines "time target CMD code payload" from line `from` on.
std::vector<std::string> Commands(const SimRunner& sim, const std::string& target, int code, std::size_t from = 0) {
  const std::string key = " " + target + " CMD " + std::to_string(code) + " ";
  std::vector<std::string> out;
  const auto lines = sim.LogLines();
  for (std::size_t i = from; i < lines.size(); ++i)
    if (const auto at = lines[i].find(key); at != std::string::npos) out.push_back(lines[i].substr(at + key.size()));
  return out;
}

std::string Fill(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "55";
  return s;
}

const MachineRecord* ByIp(const char* ip) {
  for (const MachineRecord& m : GetSystemContext().machines)
    if (std::string(m.ipText) == ip) return &m;
  return nullptr;
}

QRgb Rgb(zeb::ColorRef c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

TEST(MachinesE2E, TwoMachinesCardsOfflineSelectAndGroup) {
  EnsureApp();
  SimRunner sim({SimMachine{"127.0.0.5", 8, "02:00:00:00:00:05", 12, 4},
                 SimMachine{"127.0.0.6", 6, "02:00:00:00:00:06", 8, 4}},
                SimRunner::Mode::Process);
  ASSERT_TRUE(sim.Start(200));
  MainWindowRun run(sim.BasePort());
  // A short watchdog, so a machine whose heartbeats stop goes off line within a second or two.
  zeb::Seams seams = zeb::CurrentSeams();
  seams.watchdogPeriodMs = 500;
  zeb::ScopedSeams scoped(seams);

  zeb::test::ShownMainWindow shown;
  CZEB_T1Dlg& main = shown.main;
  CSystemContext& c = GetSystemContext();
  ASSERT_TRUE(Pump([&] { return c.machines.size() == 2 && !c.inquiryRunning && c.connected; }));
  ASSERT_TRUE(Pump([&] { return ByIp("127.0.0.5") && ByIp("127.0.0.6") && ByIp("127.0.0.5")->online && ByIp("127.0.0.6")->online; }));

  // The other machine is asked for its data a few seconds after the inquiry; its name comes with it.
  ASSERT_TRUE(Pump([&] { return !ByIp("127.0.0.5")->displayName.isEmpty() && !ByIp("127.0.0.6")->displayName.isEmpty(); }, 15000));
  // The cards: name, address, video board address and MAC, as written on them.
  const MachineRecord* m8 = ByIp("127.0.0.5");
  const MachineRecord* m6 = ByIp("127.0.0.6");
  EXPECT_EQ(ZEB_DestinationDlg::CardTexts(*m8).mid(1),
            (QStringList{"IP:127.0.0.5", "Video IP:127.0.0.5", "MAC:02-00-00-00-00-05"}));
  EXPECT_EQ(ZEB_DestinationDlg::CardTexts(*m6).mid(1),
            (QStringList{"IP:127.0.0.6", "Video IP:127.0.0.6", "MAC:02-00-00-00-00-06"}));
  EXPECT_TRUE(ZEB_DestinationDlg::CardTexts(*m8)[0].startsWith("Name:K8-"));
  EXPECT_TRUE(ZEB_DestinationDlg::CardTexts(*m6)[0].startsWith("Name:K6-"));

  ZEB_DestinationDlg& page = main.Destination();
  page.resize(1208, 840);
  const zeb::Rect area = ZEB_DestinationDlg::PageArea(1208, 840);
  const int currentCard = m8->current ? 0 : 1;
  const int k8 = &c.machines[0] == m8 ? 0 : 1, k6 = 1 - k8;
  const char* otherIp = m8->current ? "127.0.0.6" : "127.0.0.5";
  auto grab = [&] {
    QImage img(page.size(), QImage::Format_ARGB32);
    page.render(&img);
    return img;
  };
  {
    const QImage img = grab();
    const zeb::Rect cur = ZEB_DestinationDlg::CardRect(area, currentCard);
    const zeb::Rect oth = ZEB_DestinationDlg::CardRect(area, 1 - currentCard);
    EXPECT_EQ(img.pixel(cur.left + 100, cur.bottom - 8), Rgb(0x4080C0));  // amber
    EXPECT_EQ(img.pixel(oth.left + 100, oth.bottom - 8), Rgb(0x404040));
    EXPECT_EQ(img.pixel(oth.left, cur.top + 65), Rgb(0x00FF00));  // online
  }

  // The current machine's heartbeats stop: off line, red 3-px outline, the lamp goes out once.
  const char* currentIp = m8->current ? "127.0.0.5" : "127.0.0.6";
  ASSERT_TRUE(main.StatusStrip().MachineLamp());
  int lampChanges = 0;
  bool lamp = true;
  ASSERT_TRUE(sim.Control(std::string("heartbeat ") + currentIp + " off"));
  const MachineRecord* cur = ByIp(currentIp);
  EXPECT_TRUE(Pump([&] {
    if (main.StatusStrip().MachineLamp() != lamp) lamp = !lamp, ++lampChanges;
    return !cur->online;
  }, 10000));
  Pump([&] {
    if (main.StatusStrip().MachineLamp() != lamp) lamp = !lamp, ++lampChanges;
    return false;
  }, 1200);  // a few more watchdog periods: no further change
  EXPECT_EQ(lampChanges, 1);
  EXPECT_FALSE(main.StatusStrip().MachineLamp());
  {
    const QImage img = grab();
    const zeb::Rect r = ZEB_DestinationDlg::CardRect(area, currentCard);
    EXPECT_EQ(img.pixel(r.left, r.top + 65), Rgb(0x0000FF));
    EXPECT_EQ(img.pixel(r.left + 1, r.top + 65), Rgb(0x0000FF));
  }

  // Selecting the other card connects to it: connect from the loopback host, selection, query.
  const std::size_t before = sim.LogLines().size();
  const MachineRecord* other = ByIp(otherIp);
  zeb::PostMessage(&main, zeb::machines::UM_SELECT_MACHINE, static_cast<zeb::WPARAM>(other->number), 0);
  ASSERT_TRUE(Pump([&] { return !Commands(sim, otherIp, 94, before).empty(); }, 15000));
  EXPECT_EQ(Commands(sim, otherIp, 5, before), std::vector<std::string>{"7F000001" + Fill(28)});
  EXPECT_EQ(Commands(sim, otherIp, 52, before).front(), Fill(32));
  ASSERT_TRUE(Pump([&] { return !c.inquiryRunning && ByIp(otherIp)->current; }));
  // Its video board is linked by the Destination page's walk, which the board's answer ends.
  auto videoConnects = [&] {
    std::size_t n = 0;
    for (const std::string& l : sim.LogLines()) n += l.find(std::string(" ") + otherIp + " VIDEO ") != std::string::npos;
    return n;
  };
  ASSERT_TRUE(Pump([&] { return videoConnects() > 0; }, 10000));
  EXPECT_TRUE(Pump([&] { return c.videoLinkRequested == 0; }, 5000));

  // The rear panel shows the selected machine's inputs; a click on one opens the input settings.
  ZEB_MachineBackDlg* rear = page.RearPanel();
  ASSERT_NE(rear, nullptr);
  zeb::Rect port;
  ASSERT_TRUE(Pump([&] {
    for (int i = 0; i < ZEB_MachineBackDlg::kSlots && port.IsEmpty(); ++i)
      if (!ZEB_MachineBackDlg::IsOutputSlot(rear->Model(), i))
        for (const zeb::Rect& r : rear->Slot(i).portRect)
          if (!r.IsEmpty()) {
            port = r;
            break;
          }
    return !port.IsEmpty();
  }, 5000));
  QDir().mkpath(QStringLiteral(ZEB_BIN_DIR "/../gallery"));
  grab().save(QStringLiteral(ZEB_BIN_DIR "/../gallery/destination_two_machines.png"));
  rear->OnLButtonDown({port.left + 2, port.top + 2});
  EXPECT_TRUE(Pump([&] { return main.CurrentPage() == PAGE_INPUT_SETTING; }, 5000));

  // Group 1 with both machines; "Comfirm" tells the machine and writes both MACs to the project.
  const QString project = run.Path() + "/Project/Show/Show.Prj";
  QDir().mkpath(run.Path() + "/Project/Show");
  SetProjectFilePath(project);
  const std::size_t beforeGroup = sim.LogLines().size();
  page.OnGroupCommand(zeb::machines::IDC_GROUP_FIRST + 0);
  for (int k : {k8, k6}) {
    const zeb::Rect r = ZEB_DestinationDlg::CardRect(area, k);
    page.OnLButtonDown({r.right - 12, r.top + 14});
  }
  EXPECT_EQ(page.PendingMembers().size(), 2);
  page.ConfirmButton()->click();
  ASSERT_TRUE(Pump([&] { return !Commands(sim, otherIp, 52, beforeGroup).empty(); }, 5000));
  EXPECT_EQ(Commands(sim, otherIp, 52, beforeGroup).front(), Fill(32));
  QFile f(project);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll()).remove(QLatin1Char('\0'));
  EXPECT_TRUE(text.contains("[GROUP0]")) << text.toStdString();
  EXPECT_TRUE(text.contains("020000000005")) << text.toStdString();
  EXPECT_TRUE(text.contains("020000000006")) << text.toStdString();

  main.OnClose();
}

}  // namespace
