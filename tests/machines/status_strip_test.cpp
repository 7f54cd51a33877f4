// The status strip: layout, the panel-link mask, lamp clicks and the save
// button that says what became of the file.
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <functional>

#include "core/files/ini.h"
#include "core/files/project_list.h"
#include "core/files/project_paths.h"
#include "machines_fixture.h"
#include "mainwindow/status_strip.h"
#include "ui/message_dlg.h"

using machines_test::MachinesTest;

namespace {

TEST(StatusStripLayout, A1000PixelStripPlacesNameClockSaveAndLamps) {
  const auto g = ZEB_MStateDlg::GeometryFor(zeb::Rect{0, 0, 1000, 31});
  auto row = [](const zeb::Rect& r) { return std::array{r.left, r.top, r.right, r.bottom}; };
  EXPECT_EQ(row(g.name), (std::array{0, 0, 672, 30}));
  EXPECT_EQ(row(g.clock), (std::array{674, 0, 758, 30}));
  EXPECT_EQ(row(g.save), (std::array{786, 2, 814, 30}));
  const int lampLefts[] = {842, 880, 918, 956};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(row(g.lamps[static_cast<std::size_t>(i)]), (std::array{lampLefts[i], 2, lampLefts[i] + 28, 30}));
}

TEST_F(MachinesTest, PanelLinkMaskSetsBitsAndAnyDisconnectClearsAll) {
  ZEB_MStateDlg strip;
  struct Step { std::uint8_t value; std::uint8_t mask; } steps[] = {
      {1, 1}, {5, 5}, {6, 5}, {255, 5}, {2, 0}, {1, 1}, {3, 3}, {5, 7}};
  for (const auto& s : steps) {
    strip.SetPanelLinkState(s.value);
    EXPECT_EQ(strip.PanelMask(), s.mask) << "after " << int(s.value);
  }
  strip.SetMachineLamp(true);
  EXPECT_TRUE(strip.BlinkTimerRunning());
  strip.SetMachineLamp(false);
  EXPECT_FALSE(strip.BlinkTimerRunning());
}

// A click on a dark or partly dark lamp says what is missing, in the words the
// language gives: the first panel link not connected, the offline machine, the
// hardware fault. A lit lamp says nothing.
TEST_F(MachinesTest, LampClicksNameWhatIsMissing) {
  ZEB_MStateDlg strip;
  strip.resize(1000, 31);
  strip.show();
  const auto g = ZEB_MStateDlg::GeometryFor(zeb::Rect{0, 0, 1000, 31});
  auto centre = [&](int lamp) {
    const zeb::Rect& r = g.lamps[static_cast<std::size_t>(lamp)];
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  // Any disconnect report clears the mask; then each connected link's report.
  auto links = [&](std::initializer_list<std::uint8_t> reports) {
    strip.SetPanelLinkState(2);
    for (std::uint8_t r : reports) strip.SetPanelLinkState(r);
  };
  struct Case {
    const char* what;
    std::function<void()> state;
    int lamp;
    const char* shown;  // nullptr: no box
  } cases[] = {
      {"no panel link", [&] { links({}); }, 1, "Oled 1 Is Offline,Connect It?"},
      {"OLED 1 only", [&] { links({1}); }, 1, "Oled 2 Is Offline,Connect It?"},
      {"OLED 1 and 2", [&] { links({1, 3}); }, 1, "Keyboard Is Offline,Connect It?"},
      {"OLED 1 and keyboard", [&] { links({1, 5}); }, 1, "Oled 2 Is Offline,Connect It?"},
      {"all three", [&] { links({1, 3, 5}); }, 1, nullptr},
      {"machine offline", [&] { strip.SetMachineLamp(false); }, 0, "Machine Is Offline"},
      {"machine online", [&] { strip.SetMachineLamp(true); }, 0, nullptr},
      {"hardware fault", [&] { strip.SetHardwareLamp(false); }, 2, "Machine Hardware Error"},
      {"hardware good", [&] { strip.SetHardwareLamp(true); }, 2, nullptr},
  };
  for (Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.state();
    QString shown;
    bool cancelled = false;
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<ZEB_MessageDlg*>(w); box && box->isVisible()) {
          shown = box->TextControl().text();
          box->EndDialog(IDCANCEL);
          cancelled = true;
        }
    });
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, centre(k.lamp));
    QApplication::processEvents();
    if (k.shown) EXPECT_EQ(shown, QString::fromUtf8(k.shown));
    else EXPECT_FALSE(cancelled) << "a box said " << shown.toStdString();
  }
}

class SaveButton : public MachinesTest {
 protected:
  void TearDown() override {
    strip.reset();
    CurrentProjectPath.clear();
    MachinesTest::TearDown();
  }
  QString Save(ZEB_MStateDlg::SaveOutcome* outcome) {
    static QString shown;
    shown.clear();
    QTimer::singleShot(0, [] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<ZEB_MessageDlg*>(w); box && box->isVisible()) {
          shown = box->TextControl().text();
          box->OkButton().click();
        }
    });
    *outcome = strip->OnSave();
    return shown;
  }
  void SetUp() override {
    MachinesTest::SetUp();
    strip = std::make_unique<ZEB_MStateDlg>();
  }
  std::unique_ptr<ZEB_MStateDlg> strip;
};

TEST_F(SaveButton, SaysOkOnlyWhenTheFileWasWrittenAndKeepsTheOldFileOtherwise) {
  ZEB_MStateDlg::SaveOutcome o;
  // No project: nothing written, and the strip says so.
  CurrentProjectPath.clear();
  EXPECT_EQ(Save(&o), QStringLiteral("Save Project Failed"));
  EXPECT_EQ(o, ZEB_MStateDlg::SaveOutcome::NoProject);

  // A project but no machine state: the old file stays as it was.
  QDir().mkpath(dir.path() + "/Project/P");
  CurrentProjectPath = dir.path() + "/Project/P/P.Prj";
  {
    QFile f(CurrentProjectPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old project");
  }
  EXPECT_EQ(Save(&o), QStringLiteral("Save Project Failed"));
  EXPECT_EQ(o, ZEB_MStateDlg::SaveOutcome::Failed);
  {
    QFile f(CurrentProjectPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old project"));
  }

  // A current machine: written, with the preset flags the presets page keeps
  // in the machine's files. Input names come from the inputs panel's cells
  // alone: with no panel, a name in the machine's names file is not carried.
  AddMachine("127.0.0.3", 0, {2, 0, 0, 0, 0, 3}, "", true, true, "K8");
  const QString mac = GetSystemContext().GetCurrentMacText();
  SetProjectFilePath(CurrentProjectPath);  // the machine files lie beside the current project
  IniWrite(GetPresetFilePath(12, mac), QStringLiteral("PRESETMAINLOAD"), QStringLiteral("Preset-12"), QStringLiteral("1"));
  IniWrite(GetPresetFilePath(12, mac), QStringLiteral("PRESETAUXLOAD"), QStringLiteral("Preset-12"), QStringLiteral("2"));
  IniWrite(GetInputNamesFilePath(mac), QStringLiteral("IPBOARDREMARKENAME"), QStringLiteral("IPREMARKNAME39"),
           QStringLiteral("Stage left"));
  EXPECT_EQ(Save(&o), QStringLiteral("Save Project Ok"));
  EXPECT_EQ(o, ZEB_MStateDlg::SaveOutcome::Saved);
  QFile f(CurrentProjectPath);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_TRUE(f.readAll().contains("[PRESETMAINLOAD]\r\nPreset-12=1\r\n[PRESETAUXLOAD]\r\nPreset-12=2\r\n"
                                   "[IPBOARDREMARKENAME]\r\n[GROUP0]\r\n"));

  // A folder where the file should be: the write fails and says so.
  CurrentProjectPath = dir.path() + "/Project/P/Dir.Prj";
  QDir().mkpath(CurrentProjectPath);
  EXPECT_EQ(Save(&o), QStringLiteral("Save Project Failed"));
  EXPECT_EQ(o, ZEB_MStateDlg::SaveOutcome::Failed);
}

TEST_F(MachinesTest, ProjectNameShowsTheFileTitle) {
  CurrentProjectPath = "/x/Project/Show One/Show One.Prj";
  EXPECT_EQ(ZEB_MStateDlg::ProjectNameText(), QStringLiteral("Project Name:Show One"));
  CurrentProjectPath.clear();
  EXPECT_EQ(ZEB_MStateDlg::ProjectNameText(), QStringLiteral("Project Name:"));
}

}  // namespace
