// Layer templates: the record and its three files per machine (key order,
// cleared templates, keys left by a larger earlier template, numbers read
// back), the tile's layout and picture, and the template page's captures,
// clears, names and reloads. Expected file text is written out from the
// keys' order, not from the writer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <string>

#include "core/files/project_paths.h"
#include "core/system_context.h"
#include "layers/layer_temp_cell.h"
#include "layers/layer_temp_dlg.h"
#include "layers/layer_template_files.h"
#include "mainwindow/main_device_services.h"
#include "mainwindow/main_window_ids.h"
#include "platform/profile.h"
#include "tests/core/device_fixture.h"
#include "tests/support/widget_app.h"
#include "ui/dialog_seams.h"
#include "ui/page_host.h"
#include "ui/role_templates.h"
#include "ui/shell_messages.h"

using namespace zeb::layers;

namespace {

// A file that can't be opened reads as empty bytes, so a missing file and an empty one look alike
// here; tests that care ask QFile::exists. No text mode is used, so the \r\n line ends compare
// byte for byte.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts a file on disk behind the profile code's back, so it must drop the cached copy afterwards
// or the next read could still see the earlier text. A failed ASSERT_TRUE leaves only this helper,
// not the test that called it.
void WriteText(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text);
  f.close();
  zeb::InvalidateProfileCache(path);
}

// A program folder with a project "Show" and (optionally) a current machine.
class Templates : public ::testing::Test {
 protected:
  // Builds the least a template path needs: the program folder from the environment, an Info.ini
  // that names the project file, and one current machine. Show.Prj itself is not created; its path
  // is what places the machine folders under Project/Show.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    qputenv("ZEB_PROGRAM_DIR", (dir.path() + "/").toUtf8());
    zeb::test::ResetContext();
    QDir().mkpath(dir.path() + "/Project/Show");
    WriteText(dir.path() + "/Info.ini", "[Project]\r\nFilePath=" + (dir.path() + "/Project/Show/Show.Prj").toUtf8() + "\r\n");
    AddMachine(0x10);
  }
  // Runs while dir still exists. Clearing the profile cache keeps values read from this test's
  // folder out of the next test, and unsetting the variable stops later code from using a folder
  // that is about to be removed.
  void TearDown() override {
    zeb::test::ResetContext();
    zeb::ClearProfileCache();
    qunsetenv("ZEB_PROGRAM_DIR");
  }
  // Adds a machine and makes it the current one. The last MAC byte decides the folder its
  // templates go to: 0x10 gives 0200000bff10. Calling it again with the same byte after the list
  // was cleared therefore leads back to the same files.
  void AddMachine(uint8_t last) {
    CSystemContext& c = GetSystemContext();
    MachineRecord r;
    std::strcpy(r.ipText, "127.0.0.1");
    const uint8_t mac[6] = {0x02, 0, 0, 0x0b, 0xff, last};
    std::memcpy(r.mac, mac, 6);
    r.current = 1;
    r.state.mainProgramBlock = 0;
    r.state.auxProgramBlock = 1;
    // The older machines lose their mark before the new record is added, so exactly one record is
    // current.
    for (MachineRecord& m : c.machines) m.current = 0;
    c.machines.push_back(r);
    c.connected = 1;
  }
  QString Mac() const { return GetSystemContext().GetCurrentMacText(); }
  // Worked out from the current machine at the moment of the call. A test that removes or switches
  // the machine must keep the earlier path in a variable if it still needs it.
  QString File(int kind) const { return TemplateFilePath(kind, Mac()); }

  // Fresh for every test and deleted with the fixture, so no template file carries over from one
  // test to another.
  QTemporaryDir dir;
  zeb::test::RecordingLink link;
};

// Rectangles are given as edges (left, top, right, bottom), while the files store a position and a
// size. An empty outputs list is allowed and gives a count of 0.
LayerTempCell Filled(std::vector<zeb::Rect> outputs, zeb::Rect layer, int bank, QString name) {
  LayerTempCell c;
  c.SetOutputRects(outputs.data(), int(outputs.size()));
  c.SetLayerRect(layer);
  c.SetBankOption(bank);
  c.SetName(name);
  return c;
}

TEST_F(Templates, PositionTemplatesGoToTheMachineFileInTheirKeyOrder) {
  const QString file = File(TEMPLATE_POSITION);
  ASSERT_TRUE(file.endsWith("/Project/Show/0200000bff10/LayerTemplate.ini"));
  // Sizes are derived from the edges: the second output runs from 1920 to 3840 and is written as
  // HACT 1920; the layer runs from -100 to 900, which gives HPOS -100 and HACT 1000, and from 50
  // to 590, which gives VACT 540.
  WriteTemplate(file, TEMPLATE_POSITION, 0,
                Filled({{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}}, {-100, 50, 900, 590}, 1, "Wide"));
  EXPECT_EQ(ReadAll(file),
            "[LAYERTEMPID0]\r\nLAYERTEMPMAINAUXOPT=1\r\nLAYERTEMPOPNUM=2\r\nLAYERTEMPREMARKS=Wide\r\n"
            "LAYERTEMPOPHPOS0=0\r\nLAYERTEMPOPVPOS0=0\r\nLAYERTEMPOPHACT0=1920\r\nLAYERTEMPOPVACT0=1080\r\n"
            "LAYERTEMPOPHPOS1=1920\r\nLAYERTEMPOPVPOS1=0\r\nLAYERTEMPOPHACT1=1920\r\nLAYERTEMPOPVACT1=1080\r\n"
            "LAYERTEMPHPOS=-100\r\nLAYERTEMPVPOS=50\r\nLAYERTEMPHACT=1000\r\nLAYERTEMPVACT=540\r\n");
  // The file has to begin with the section's bracket itself, without a UTF-8 byte order mark in
  // front.
  EXPECT_FALSE(ReadAll(file).startsWith("\xEF\xBB\xBF"));
  LayerTempCell back;
  ReadRectsTemplate(file, 0, back);
  EXPECT_EQ(back.GetLayerRect(), (zeb::Rect{-100, 50, 900, 590}));
  // The bounds are the union of both outputs, 0 to 1920 and 1920 to 3840.
  EXPECT_EQ(back.GetOutputBounds(), (zeb::Rect{0, 0, 3840, 1080}));
  EXPECT_EQ(back.GetName(), "Wide");
  EXPECT_EQ(back.GetBankOption(), 1);
}

TEST_F(Templates, SmallerTemplatesLeaveOldOutputKeysThatAreNotRead) {
  const QString file = File(TEMPLATE_POSITION);
  std::vector<zeb::Rect> five;
  // Five squares of 100 side by side; number 4 starts at 400, which is the value looked for in the
  // leftover key below.
  for (int i = 0; i < 5; ++i) five.push_back({i * 100, 0, i * 100 + 100, 100});
  WriteTemplate(file, TEMPLATE_POSITION, 3, Filled(five, {0, 0, 50, 50}, 2, "Five"));
  // Rewriting section 3 replaces the keys of outputs 0 to 2 and the count, and leaves those of
  // outputs 3 and 4 in place. The count alone decides how many are read, so the bounds end at 300
  // and not at 500.
  WriteTemplate(file, TEMPLATE_POSITION, 3, Filled({five[0], five[1], five[2]}, {0, 0, 60, 60}, 2, "Three"));
  const QByteArray text = ReadAll(file);
  EXPECT_TRUE(text.contains("LAYERTEMPOPHPOS4=400"));
  EXPECT_TRUE(text.contains("LAYERTEMPOPNUM=3"));
  LayerTempCell back;
  ReadRectsTemplate(file, 3, back);
  EXPECT_EQ(back.GetOutputCount(), 3);
  EXPECT_EQ(back.GetOutputBounds(), (zeb::Rect{0, 0, 300, 100}));
}

// Cleared position templates lose their keys but keep the section; a
// template captured with no enabled output is kept (its window decides).
TEST_F(Templates, ClearedAndOutputlessTemplates) {
  const QString file = File(TEMPLATE_ZOOM);
  WriteTemplate(file, TEMPLATE_ZOOM, 1, Filled({{0, 0, 1920, 1080}}, {480, 270, 1440, 810}, 1, "Z"));
  LayerTempCell cleared;
  // The number text is the index plus one, so the template at index 1 shows "2". It is also the
  // name shown when the file holds none.
  cleared.SetNumberText("2");
  // An empty cell makes the writer remove the keys it finds, the name included, instead of writing
  // zeros.
  WriteTemplate(file, TEMPLATE_ZOOM, 1, cleared);
  EXPECT_EQ(ReadAll(file), "[LAYERTEMPID1]\r\n");
  LayerTempCell back;
  back.SetNumberText("2");
  // A name already in the cell shows that reading replaces it even when the section has no name
  // key.
  back.SetName("Old");
  ReadRectsTemplate(file, 1, back);
  EXPECT_TRUE(back.IsEmpty());
  EXPECT_EQ(back.GetName(), "2");  // no stored name: the number, not the last machine's name

  // The layer window of 100 x 200 is what makes this template count as filled; the output count of
  // 0 is stored and read back as it is.
  WriteTemplate(file, TEMPLATE_ZOOM, 2, Filled({}, {10, 20, 110, 220}, 2, "NoOut"));
  LayerTempCell kept;
  ReadRectsTemplate(file, 2, kept);
  EXPECT_EQ(kept.GetLayerRect(), (zeb::Rect{10, 20, 110, 220}));
  EXPECT_EQ(kept.GetOutputCount(), 0);
}

TEST_F(Templates, ColourKeyTemplatesKeepTheirKeysWhenCleared) {
  const QString file = File(TEMPLATE_COLOR_KEY);
  LayerTempCell c;
  // The outputs stay unset: for a key template the layer rectangle only tells whether the template
  // is filled, and it shows up in the file as LAYERTEMPCOLORBEXIST, not as a position.
  c.SetLayerRect({0, 0, 10, 10});
  c.SetBankOption(1);
  c.SetKeyer1On(true);
  c.SetKeyer1Range(zeb::Rgb(0, 168, 218), zeb::Rgb(42, 232, 255));
  c.SetKeyer2Range(zeb::Rgb(1, 2, 3), zeb::Rgb(4, 5, 6));
  WriteTemplate(file, TEMPLATE_COLOR_KEY, 0, c);
  // WriteTemplate puts no name into a key template, so the name is written by a call of its own
  // and lands after the other keys.
  WriteTemplateName(file, 0, "Blue");
  EXPECT_EQ(ReadAll(file),
            "[LAYERTEMPID0]\r\nLAYERTEMPCOLORBEXIST=1\r\nLAYERTEMPMAINAUXOPT=1\r\nVSCOLORKEYONOFF=1\r\n"
            "VSRMIN=0\r\nVSGMIN=168\r\nVSBMIN=218\r\nVSRMAX=42\r\nVSGMAX=232\r\nVSBMAX=255\r\n"
            "VSCOLORKEY1ONOFF=0\r\nVSR1MIN=1\r\nVSG1MIN=2\r\nVSB1MIN=3\r\nVSR1MAX=4\r\nVSG1MAX=5\r\nVSB1MAX=6\r\n"
            "LAYERTEMPREMARKS=Blue\r\n");
  // Emptying the rectangle is what clears a key template. Only the exist flag and the bank option
  // go to 0; the colour ranges and the name remain in the file, and a later read still returns
  // them.
  c.SetLayerRect({});
  c.SetBankOption(0);
  WriteTemplate(file, TEMPLATE_COLOR_KEY, 0, c);
  const QByteArray text = ReadAll(file);
  EXPECT_TRUE(text.contains("LAYERTEMPCOLORBEXIST=0") && text.contains("LAYERTEMPMAINAUXOPT=0"));
  EXPECT_TRUE(text.contains("VSGMAX=232") && text.contains("LAYERTEMPREMARKS=Blue"));
  LayerTempCell back;
  ReadColorKeyTemplate(file, 0, back);
  EXPECT_TRUE(back.IsEmpty());
  EXPECT_EQ(back.GetName(), "Blue");
  EXPECT_EQ(back.GetKeyer1MaxColor(), zeb::Rgb(42, 232, 255));  // read whether or not it holds keys
}

TEST_F(Templates, NumbersAreReadAsTheirLeadingDigitsAndLowByte) {
  const QString file = File(TEMPLATE_COLOR_KEY);
  // Each value takes another path: 300 keeps its low byte, 300 - 256 = 44; "12abc" stops at the
  // first letter and gives 12; "x" has no digits and gives 0. The name of 300 letters is cut to
  // 255.
  WriteText(file, "[LAYERTEMPID5]\r\nLAYERTEMPCOLORBEXIST=2\r\nVSRMIN=300\r\nVSGMIN=12abc\r\nVSBMIN=x\r\n"
                  "LAYERTEMPREMARKS=" + QByteArray(300, 'n') + "\r\n");
  LayerTempCell c;
  ReadColorKeyTemplate(file, 5, c);
  EXPECT_TRUE(c.IsEmpty());  // 2 is not 1
  EXPECT_EQ(c.GetKeyer1MinColor(), zeb::Rgb(44, 12, 0));
  EXPECT_EQ(c.GetName(), QString(255, u'n'));
  // A count of 9 is held to the 8 outputs a template can have, so the key of output 8 is out of
  // reach.
  WriteText(File(TEMPLATE_POSITION), "[LAYERTEMPID0]\r\nLAYERTEMPOPNUM=9\r\nLAYERTEMPOPHACT8=5\r\n");
  LayerTempCell r;
  ReadRectsTemplate(File(TEMPLATE_POSITION), 0, r);
  EXPECT_EQ(r.GetOutputCount(), 8);
}

TEST(TemplateTile, LayoutAndPictureOfA240By170Tile) {
  zeb::test::EnsureWidgetApp("test_layers");  // text is measured with the program's fonts
  // The parts keep 4 px from the tile's edges and from each other. The text panel is 128 high;
  // less 4 at both ends that leaves 120 for four rows of 27 with three gaps of 4, so row 3 starts
  // at 42 + 3 * 31 = 135.
  LayerTempCell t({0, 0, 240, 170});
  EXPECT_EQ(t.GetTitleRect(), (zeb::Rect{4, 4, 236, 34}));
  EXPECT_EQ(t.TextPanelRect(), (zeb::Rect{4, 38, 64, 166}));
  EXPECT_EQ(t.TextRowRect(0), (zeb::Rect{8, 42, 60, 69}));
  EXPECT_EQ(t.TextRowRect(3), (zeb::Rect{8, 135, 60, 162}));
  EXPECT_EQ(t.PictureRect(), (zeb::Rect{68, 38, 236, 166}));
  LayerTempCell k;
  // The keyer style needs a wider text panel, 120 px instead of 60, and the picture gives up that
  // width. The style is set before the layout because the layout depends on it.
  k.SetTileStyle(LayerTempCell::TILE_STYLE_KEYER);
  k.LayoutTile({0, 0, 240, 170});
  EXPECT_EQ(k.TextPanelRect().right, 124);
  EXPECT_EQ(k.PictureRect().left, 128);

  // The picture keeps 4 px inside its rectangle, leaving 160 x 120 for the union of the outputs,
  // and the tighter axis sets the scale. For 3840 x 1080 that is the width: 160 / 3840 makes 1080
  // into 45, so the box ends at 87. For 1920 x 3240 it is the height: 120 / 3240 makes 1920 into
  // 71, so it ends at 143. In the second case the layer equals the first output, yet its frame
  // ends one pixel inside that output's outline.
  struct Case {
    std::vector<zeb::Rect> outputs;
    zeb::Rect layer, box;
    std::vector<zeb::Rect> outlines;
    zeb::Rect frame;
  } cases[] = {
      {{{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}},
       {960, 270, 2880, 810},
       {72, 42, 232, 87},
       {{72, 42, 152, 87}, {152, 42, 232, 87}},
       {111, 53, 190, 75}},
      {{{0, 0, 1920, 1080}, {0, 1080, 1920, 2160}, {0, 2160, 1920, 3240}},
       {0, 0, 1920, 1080},
       {72, 42, 143, 162},
       {{72, 42, 143, 82}, {72, 82, 143, 122}, {72, 122, 143, 162}},
       {72, 42, 142, 81}},
  };
  // One tile serves all cases, so each case must replace both the outputs and the layer of the one
  // before.
  for (const Case& c : cases) {
    t.SetOutputRects(c.outputs.data(), int(c.outputs.size()));
    t.SetLayerRect(c.layer);
    LayerTempCell::PictureGeometry g;
    ASSERT_TRUE(t.ComputePicture(&g));
    EXPECT_EQ(g.box, c.box);
    EXPECT_EQ(g.outputs, c.outlines);
    EXPECT_EQ(g.layer, c.frame);
  }
  // An empty template draws its values as 0 and no picture; a tiny tile does not fail.
  t.SetOutputRects(nullptr, 0);
  t.SetLayerRect({});
  EXPECT_EQ(t.LeftText(2), "HA:0");
  LayerTempCell::PictureGeometry g;
  EXPECT_FALSE(t.ComputePicture(&g));
  // At 20 px high the tile can't even hold the title, so no room is left for a picture and
  // ComputePicture reports that by returning false.
  LayerTempCell tiny({0, 0, 30, 20});
  const zeb::Rect one{0, 0, 1920, 1080};
  tiny.SetOutputRects(&one, 1);
  tiny.SetLayerRect(one);
  EXPECT_FALSE(tiny.ComputePicture(&g));
  // A five-digit width in a narrow panel takes the small font.
  EXPECT_EQ(t.TextFontHeight(), 16);
  LayerTempCell narrow({0, 0, 200, 170});
  narrow.SetLayerRect({0, 0, 12345, 100});
  EXPECT_EQ(narrow.TextFontHeight(), 11);
}

// The pages that play the template roles, as the template page reaches them:
// each call is noted in one log as "<page> <what>".
class FakeLayerPage : public zeb::PageClient, public zeb::LayerTemplateTarget {
 public:
  // The log is held by reference and shared by all the fakes, so one list shows both which page
  // was called and in what order. It must outlive the fakes.
  FakeLayerPage(zeb::KeyBus bus, std::string name, std::vector<std::string>& log)
      : bus_(bus), name_(std::move(name)), log_(log) {}
  // Null, because this fake has no dialog; it takes part through its template interface and its
  // bus only.
  MBaseDialog* PageWindow() override { return nullptr; }
  zeb::KeyBus TemplateBus() const override { return bus_; }
  void ApplyPositionTemplate(const zeb::Rect& rect, int flags) override {
    log_.push_back(name_ + " apply position");
    applied = rect, option = flags;
  }
  void CapturePositionTemplate(bool all) override { log_.push_back(name_ + (all ? " capture all positions" : " capture position")); }
  void CaptureZoomTemplate(bool all) override { log_.push_back(name_ + (all ? " capture all zooms" : " capture zoom")); }
  // Holds the arguments of the latest apply only; the log tells whether there was one.
  zeb::Rect applied;
  int option = 0;

 private:
  zeb::KeyBus bus_;
  std::string name_;
  std::vector<std::string>& log_;
};

// Stands for the layer panel, the one receiver of zoom applies. It has no capture call: zoom
// captures go to the layer pages.
class FakeZoomPanel : public zeb::PageClient, public zeb::ZoomTemplateTarget {
 public:
  explicit FakeZoomPanel(std::vector<std::string>& log) : log_(log) {}
  MBaseDialog* PageWindow() override { return nullptr; }
  void ApplyZoomTemplate(const zeb::Rect& zoom, const zeb::Rect& reference) override {
    log_.push_back("panel apply zoom");
    // The parameters hide the members of the same name, hence the explicit this.
    this->zoom = zoom, this->reference = reference;
  }
  zeb::Rect zoom, reference;

 private:
  std::vector<std::string>& log_;
};

// Takes key settings whatever bus the keys are on, so unlike the layer page it has no bus to
// report.
class FakeKeyerPage : public zeb::PageClient, public zeb::KeyerTemplateTarget {
 public:
  explicit FakeKeyerPage(std::vector<std::string>& log) : log_(log) {}
  MBaseDialog* PageWindow() override { return nullptr; }
  void ApplyKeyerTemplate(const ColorKeyEntry& keyers) override {
    log_.push_back("keyer apply");
    applied = keyers;
  }
  void CaptureKeyerTemplates(bool all) override { log_.push_back(all ? "keyer capture all" : "keyer capture"); }
  ColorKeyEntry applied;

 private:
  std::vector<std::string>& log_;
};

// The page on a page host as the main window registers it, with the Main and
// AUX layer pages, the layer panel and, made on its first use, the colour
// keyer page: captures answered into the marked template and on, past 239
// dropped; clears, names and machine switches; which page a request reaches.
class TemplatePage : public Templates {
 protected:
  // Plays the main window as far as the page needs it: it notes the UM_BUSY messages, 1 when the
  // busy window opens and 0 when it closes, and ignores the others.
  class Main : public QWidget, public zeb::MessageTarget {
   public:
    zeb::LRESULT HandleMessage(unsigned msg, zeb::WPARAM w, zeb::LPARAM) override {
      if (msg == UM_BUSY) busy.push_back(int(w));
      return 0;
    }
    std::vector<int> busy;
  };
  // The base part comes first, so the project and the machine exist before the page is built. The
  // page is then sized and shown, since the tests click at tile positions on it.
  void SetUp() override {
    Templates::SetUp();
    page = new ZEB_LayerTempDlg(&main);
    page->resize(1800, 1000);
    page->show();
    pages.Register(page, PAGE_LAYER_TEMPLATE, {});
    pages.Register(&mainPage, -1, {});
    pages.Register(&auxPage, PAGE_AUX_SETTING, {});
    pages.Register(&panel, -1, {});
    // The host calls this when a page is wanted that isn't there yet. Each request is noted, and
    // the Host() check keeps the keyer from being registered a second time.
    pages.SetPageMaker([this](int p) {
      made.push_back(p);
      if (p == PAGE_COLOR_KEYER && !keyer.Host()) pages.Register(&keyer, PAGE_COLOR_KEYER, {});
    });
  }
  void TearDown() override {
    // The page goes first, while the main window, the host and the context it uses are still
    // alive. Deleting it also takes it out of its parent, so main doesn't delete it again.
    delete page;
    Templates::TearDown();
  }
  // Clicks 20 px inside the tile's corner. The tile has to be on the shown page of tiles for the
  // click to reach it.
  void Click(int index) {
    const zeb::Rect r = page->TileOnPage(index);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(r.left + 20, r.top + 20));
  }
  // Load applies after a short wait under the busy window: done when it closes.
  void LoadAndWait() {
    // Messages of an earlier load would spoil the count of two, one for opening and one for
    // closing. The pair is expected even when the load reaches no page.
    main.busy.clear();
    page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_LOAD).click();
    QTRY_VERIFY_WITH_TIMEOUT(main.busy.size() == 2, 5000);
    EXPECT_EQ(main.busy, (std::vector<int>{1, 0}));
  }
  // Stands first because members are built in order of declaration and the widgets below need the
  // application to exist. In the same way main comes before pages, and log before the fakes that
  // refer to it.
  bool app = (zeb::test::EnsureWidgetApp("test_layers"), true);
  Main main;
  zeb::PageHost pages{&main};
  std::vector<std::string> log;
  std::vector<int> made;
  FakeLayerPage mainPage{zeb::KeyBus::Main, "main", log};
  FakeLayerPage auxPage{zeb::KeyBus::Aux, "aux", log};
  FakeZoomPanel panel{log};
  FakeKeyerPage keyer{log};
  ZEB_LayerTempDlg* page = nullptr;
};

TEST_F(TemplatePage, CapturesFillFromTheMarkedTemplateAndStopAt240) {
  page->PageButton(9).click();
  Click(237);
  ASSERT_EQ(page->SelectedIndex(), 237);
  // Five captures from template 237 on: the first three land in 237, 238 and 239, and the last two
  // have no template left and are dropped.
  const zeb::Rect five[5] = {{0, 0, 10, 10}, {1, 1, 11, 11}, {2, 2, 12, 12}, {3, 3, 13, 13}, {4, 4, 14, 14}};
  MachineState& s = *GetSystemContext().GetCurrentState();
  // The single enabled output, so each captured template is expected to hold exactly one. It sits
  // in mainBlocks[1] while the machine's mainProgramBlock is 0, and the stored bank option is 1.
  s.mainBlocks[1].outputs[2].OUTPUTONOFF = 1;
  s.mainBlocks[1].outputs[2].OUTPUTHACT = 1920, s.mainBlocks[1].outputs[2].OUTPUTVACT = 1080;
  page->StorePositionTemplates(zeb::KeyBus::Main, five);
  EXPECT_EQ(page->Tile(0, 237).GetLayerRect(), five[0]);
  EXPECT_EQ(page->Tile(0, 239).GetLayerRect(), five[2]);
  EXPECT_EQ(page->Tile(0, 238).GetOutputCount(), 1);
  EXPECT_EQ(page->Tile(0, 238).GetBankOption(), 1);
  EXPECT_TRUE(page->Tile(0, 236).IsEmpty());
  // Without the cleared cache the reload could be answered from memory; this way template 238 has
  // to come from the file.
  zeb::ClearProfileCache();
  page->LoadAllTemplates();
  EXPECT_EQ(page->Tile(0, 238).GetLayerRect(), five[1]);
  // Applying the marked one with only "Size" checked, on the Main page's layer.
  CSystemContext& c = GetSystemContext();
  // A position apply goes out only while the keys point at a layer, and this bus selects the Main
  // page as its receiver.
  c.keyScreen = zeb::KeyBus::Main, c.keyGroup = zeb::KeyTarget::Layer;
  CGdipButton& position = page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_APPLY_POSITION);
  position.SetChecked(0);  // as the toggle leaves it when clicked
  position.click();
  EXPECT_EQ(position.IsChecked(), 0);
  LoadAndWait();
  EXPECT_EQ(log, (std::vector<std::string>{"main apply position"}));
  EXPECT_EQ(mainPage.applied, five[0]);
  EXPECT_EQ(mainPage.option, ZEB_LayerTempDlg::APPLY_SIZE);
}

// Load and double click act on the tile clicked last, also when it was marked already.
TEST_F(TemplatePage, AClickOnAMarkedTileSelectsIt) {
  // Each kind keeps its own selected tile: choosing 5 among the position templates leaves zoom at
  // 0, and going back finds 5 again.
  Click(5);
  page->KindTab(TEMPLATE_ZOOM).click();
  EXPECT_EQ(page->MarkedIndex(), 0);
  EXPECT_EQ(page->SelectedIndex(), 0);
  Click(0);
  EXPECT_EQ(page->SelectedIndex(), 0);
  page->KindTab(TEMPLATE_POSITION).click();
  EXPECT_EQ(page->SelectedIndex(), 5);
}

TEST_F(TemplatePage, ClearClearAllAndRenameNeedAMachine) {
  zeb::DialogSeams ok;
  // Answers every message box with 1 at once; a real one would wait for a user and stall the test.
  // The replacement holds until seams goes out of scope.
  ok.showMessage = [](const QString&, int) { return 1; };
  zeb::ScopedDialogSeams seams(std::move(ok));
  const zeb::Rect one{0, 0, 100, 100};
  page->StorePositionTemplates(zeb::KeyBus::Main, {&one, 1});
  // Taken while the machine is still current, since File() depends on it.
  const QString file = File(TEMPLATE_POSITION);
  ASSERT_TRUE(QFile::exists(file));
  // With no machine there is no machine folder. The three buttons must then leave the tile as it
  // is and put no file straight into the project folder.
  GetSystemContext().machines.clear();
  page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_CLEAR).click();
  page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_CLEAR_ALL).click();
  page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_RENAME).click();
  EXPECT_FALSE(QFile::exists(dir.path() + "/Project/Show/LayerTemplate.ini"));
  EXPECT_FALSE(page->Tile(0, 0).IsEmpty());
  // The same last byte leads to the same folder, so Clear All now finds the file stored above. It
  // removes the whole file, where clearing one template leaves an empty section.
  AddMachine(0x10);
  page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_CLEAR_ALL).click();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(page->Tile(0, 0).IsEmpty());
}

TEST_F(TemplatePage, RenamedNamesStayWithTheirMachine) {
  const zeb::Rect one{0, 0, 100, 100};
  page->StorePositionTemplates(zeb::KeyBus::Main, {&one, 1});
  page->ToolButton(ZEB_LayerTempDlg::IDC_TEMPLATE_RENAME).click();
  ASSERT_TRUE(page->RenameEdit() && page->RenameEdit()->isVisibleTo(page));
  page->RenameEdit()->setText("Wide");
  // Return ends the edit and stores the name, in the tile as well as in the machine's file.
  QTest::keyClick(page->RenameEdit(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(page->Tile(0, 0).GetName(), "Wide");
  EXPECT_TRUE(ReadAll(File(TEMPLATE_POSITION)).contains("LAYERTEMPREMARKS=Wide"));
  AddMachine(0x11);  // another machine, no templates
  // The new machine's folder holds no template file, so the tile falls back to its number, index 0
  // shown as "1", and the name "Wide" stays behind.
  page->LoadAllTemplates();
  EXPECT_EQ(page->Tile(0, 0).GetName(), "1");
  EXPECT_TRUE(page->Tile(0, 0).IsEmpty());
}

// Size/position and zoom templates go to the layer page of the keys' bus (an
// apply of a size/position template only while the keys point at layers); a
// zoom template is applied by the layer panel; key settings go to the colour
// keyer page, which is made by the request when it was not yet.
TEST_F(TemplatePage, EachRequestReachesThePageOfItsKindAndBus) {
  using zeb::KeyBus;
  using zeb::KeyTarget;
  enum Action { kLoad, kSave, kSaveAll };
  struct Case {
    int kind;
    KeyBus bus;
    KeyTarget group;
    Action action;
    // The exact list of calls expected; an empty one means that no page may be reached.
    std::vector<std::string> calls;
  } cases[] = {
      {TEMPLATE_POSITION, KeyBus::Main, KeyTarget::Layer, kLoad, {"main apply position"}},
      {TEMPLATE_POSITION, KeyBus::Aux, KeyTarget::Layer, kLoad, {"aux apply position"}},
      {TEMPLATE_POSITION, KeyBus::Main, KeyTarget::Output, kLoad, {}},
      {TEMPLATE_POSITION, KeyBus::None, KeyTarget::Layer, kLoad, {}},
      {TEMPLATE_POSITION, KeyBus::Aux, KeyTarget::Output, kSave, {"aux capture position"}},
      {TEMPLATE_POSITION, KeyBus::Main, KeyTarget::None, kSaveAll, {"main capture all positions"}},
      {TEMPLATE_ZOOM, KeyBus::Aux, KeyTarget::Layer, kSaveAll, {"aux capture all zooms"}},
      {TEMPLATE_ZOOM, KeyBus::Main, KeyTarget::Output, kSave, {"main capture zoom"}},
      {TEMPLATE_ZOOM, KeyBus::None, KeyTarget::Layer, kSave, {}},
      {TEMPLATE_ZOOM, KeyBus::Aux, KeyTarget::Layer, kLoad, {"panel apply zoom"}},
      {TEMPLATE_COLOR_KEY, KeyBus::Main, KeyTarget::Layer, kLoad, {"keyer apply"}},
      {TEMPLATE_COLOR_KEY, KeyBus::None, KeyTarget::None, kSave, {"keyer capture"}},
      {TEMPLATE_COLOR_KEY, KeyBus::Aux, KeyTarget::Output, kSaveAll, {"keyer capture all"}},
  };
  // A template in the first tile of each kind.
  const zeb::Rect source{0, 0, 1920, 1080};
  // Fills the tiles in memory only, so a reload before the cases are done would lose them. The key
  // template needs the rectangle too, as it marks the template as filled.
  for (int kind = 0; kind < kTemplateKinds; ++kind) {
    page->Tile(kind, 0).SetOutputRects(&source, 1);
    page->Tile(kind, 0).SetLayerRect({480, 270, 1440, 810});
  }
  page->Tile(TEMPLATE_COLOR_KEY, 0).SetKeyer1On(true);
  // The low byte of a colour is red: 0x030201 is red 1, green 2, blue 3, and 0x605040 is red 0x40,
  // green 0x50, blue 0x60.
  page->Tile(TEMPLATE_COLOR_KEY, 0).SetKeyer1Range(0x030201, 0x605040);
  CSystemContext& c = GetSystemContext();
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << k.kind << ", bus " << int(k.bus) << ", group " << int(k.group)
                                    << ", action " << k.action);
    page->KindTab(k.kind).click();
    ASSERT_EQ(page->ShownKind(), k.kind);
    // Set after the tab is chosen and before the button is pressed, as the request is routed by
    // where the keys point at that time.
    c.keyScreen = k.bus, c.keyGroup = k.group;
    log.clear();
    if (k.action == kLoad) LoadAndWait();
    else page->ToolButton(k.action == kSave ? ZEB_LayerTempDlg::IDC_TEMPLATE_SAVE : ZEB_LayerTempDlg::IDC_TEMPLATE_SAVE_ALL).click();
    // Compares the whole log, so a call to a second page fails the case just as a missing one
    // does.
    EXPECT_EQ(log, k.calls);
  }
  // The keyer page was made by the first request that needed it.
  ASSERT_FALSE(made.empty());
  // Being first in the list also shows that no position or zoom request before it asked for a page
  // to be made.
  EXPECT_EQ(made[0], PAGE_COLOR_KEYER);
  // What the applies carried: the zoom window and its source; the key settings, byte by byte.
  EXPECT_EQ(panel.zoom, (zeb::Rect{480, 270, 1440, 810}));
  // The reference is the template's output bounds, here the single 1920 x 1080 output, which the
  // panel needs to scale the window to another source size.
  EXPECT_EQ(panel.reference, source);
  const ColorKeyEntry& e = keyer.applied;
  EXPECT_EQ((std::vector<int>{e.keyer1On, e.keyer1RMin, e.keyer1RMax, e.keyer1GMin, e.keyer1GMax, e.keyer1BMin,
                              e.keyer1BMax, e.keyer2On}),
            (std::vector<int>{1, 0x01, 0x40, 0x02, 0x50, 0x03, 0x60, 0}));
}

}  // namespace
