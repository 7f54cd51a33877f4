// The key interpreter of the control keyboard: key sequences against the page
// work asked for, the commands sent, the lamps and the interpreter's modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/device/command_codes.h"
#include "core/page_ids.h"
#include "core/panel/key_interpreter.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

// Records the page work as short lines.
class Recorder : public KeyActions {
 public:
  // Holds one line for each call, in call order. The tests compare the whole vector, so a missing,
  // extra or reordered call fails them.
  std::vector<std::string> log;
  // The answers the interpreter gets when it asks about the pages. A test sets them before the
  // key; by default no panel, entry window or effect page is visible.
  bool outputPanel = false, layerPanel = false, entryVisible = false, effectVisible = false;
  int firstScreenPage = -1, auxEditMode = 0, selectedOutput = 0, selectedLayer = 0;

  void Add(const std::string& s) { log.push_back(s); }
  static std::string N(int v) { return std::to_string(v); }

  void SwitchPage(int page) override { Add("page " + N(page)); }
  // Only records the request. No timer runs here, so in the group tests the deferred take itself
  // is never sent, and just the pre-takes reach the link.
  void DeferTake(bool cut) override { Add(cut ? "defer cut" : "defer take"); }
  void PostLockState(int locked) override { Add("lock " + N(locked)); }
  void ShowMessage(int t) override { Add("message " + N(t)); }
  int FirstScreenPage() const override { return firstScreenPage; }
  void AuxPageCommand(int id) override { Add("aux command " + N(id)); }
  void Keystroke(int vk) override { Add("keystroke " + N(vk)); }
  void SelectPreset(int p, int how) override { Add("select " + N(p) + "/" + N(how)); }
  void DoPresetAction(int a) override { Add("preset action " + N(a)); }
  void StepPresetPage(bool next) override { Add(next ? "page next" : "page previous"); }
  void PresetsPanelKey(int k) override { Add("presets key " + N(k)); }
  void ShowPresetBank(int b) override { Add("bank " + N(b)); }
  void GroupKey(int k) override { Add("group key " + N(k)); }
  void BackgroundKey(int k) override { Add("background key " + N(k)); }
  bool EffectPageVisible() const override { return effectVisible; }
  void EffectKey(int k) override { Add("effect key " + N(k)); }
  void ReloadEffectPage() override { Add("effect reload"); }
  void SelectInputByKey(int k) override { Add("input " + N(k)); }
  void FlashQuadInputKeys(int k) override { Add("flash " + N(k)); }
  void OutputKey(bool aux, int k) override { Add(std::string(aux ? "aux" : "main") + " output " + N(k)); }
  void LayerKey(bool aux, int mode, int k) override {
    Add(std::string(aux ? "aux" : "main") + " layer " + N(mode) + "," + N(k));
  }
  void LoopKey(int mode, int k) override { Add("loop " + N(mode) + "," + N(k)); }
  void LayerKeyCommand(bool aux, int mode, int k) override {
    Add(std::string(aux ? "aux" : "main") + " layer command " + N(mode) + "," + N(k));
  }
  int AuxEditMode() const override { return auxEditMode; }
  bool OutputPanelVisible() const override { return outputPanel; }
  bool LayerPanelVisible() const override { return layerPanel; }
  int SelectedOutput() const override { return selectedOutput; }
  int SelectedLayer() const override { return selectedLayer; }
  void ZoomKey(int k) override { Add("zoom key " + N(k)); }
  bool NumberEntryVisible() const override { return entryVisible; }
  // Logs without touching entryVisible, so the interpreter keeps getting the answer the test
  // chose, even after it has asked for the window to be shown.
  void ShowNumberEntry(bool show) override { Add(show ? "entry show" : "entry hide"); }
  // The target is logged as its enum number: the tests below expect 5 for the outputs and 6 for
  // the layers.
  void NumberEntryTarget(int i, KeyTarget t) override { Add("entry target " + N(i) + "," + N(static_cast<int>(t))); }
  void NumberEntryKey(int k) override { Add("entry key " + N(k)); }
  void NumberEntryStopRepeat(int k) override { Add("entry stop " + N(k)); }
};

class KeysInterpreterTest : public ::testing::Test {
 protected:
  // Tests also call this in mid-run to start a new case, so it has to work repeatedly. It does not
  // clear actions.log: a test that reuses the log after such a call must clear it itself. The link
  // is cleared last, so nothing sent during the setup counts as a key's command.
  void SetUp() override {
    ResetContext();
    CSystemContext& c = GetSystemContext();
    c.keyGroup = KeyTarget::None, c.keyScreen = KeyBus::None;
    c.numberEntryTarget = c.layerKeyMode = c.effectKeyMode = 0;
    AddMachine("10.0.0.7", 7);
    c.connected = 1;
    c.SetPanelReady(true);
    RecordingLink::Clear();
  }
  // The context is global and outlives the fixture, so key modes left here would carry over into
  // the next test.
  void TearDown() override {
    CSystemContext& c = GetSystemContext();
    c.keyGroup = KeyTarget::None, c.keyScreen = KeyBus::None;
    c.numberEntryTarget = c.layerKeyMode = c.effectKeyMode = 0;
    ResetContext();
  }
  // Keeps just the TAKE commands, in sending order, so a test can count them whatever else went
  // out. Each call filters the recording anew, so the result reflects the moment of the call.
  static std::vector<Sent> Takes() {
    std::vector<Sent> out;
    for (const Sent& s : RecordingLink::Commands())
      if (s.code == CMD_TAKE) out.push_back(s);
    return out;
  }
  // The log without the closing raise of the floating windows.
  std::vector<std::string> Work() const { return actions.log; }

  RecordingLink link;
  Recorder actions;
  // Built from actions, so it must stay declared after it: members are initialised in declaration
  // order.
  KeyInterpreter keys{actions};
};

using Log = std::vector<std::string>;
constexpr KeyTarget kNoTarget = KeyTarget::None, kOutputs = KeyTarget::Output, kLayers = KeyTarget::Layer,
                    kZoom = KeyTarget::Zoom;
constexpr KeyBus kMain = KeyBus::Main, kAux = KeyBus::Aux;

// One key on a given state: the page work asked for.
struct KeyCase {
  const char* name;
  int presetKeyMode, layerKeyMode;
  KeyTarget target;
  KeyBus bus;
  // Keys that are already down when the key under test arrives. Only their pressed flag is set;
  // they are not sent through OnPanelKey, so they leave no log lines of their own.
  std::vector<int> held;
  int key;
  // An empty list is an expectation too: the key must ask for no page work at all.
  Log expected;
};

// The rows show how one key changes meaning with the state. Key 5 gives preset action 0 alone, 1
// with 36 held, 3 with 37 held, and 2 without a page switch in load mode. With sources 90 and 80
// both held, key 115 takes 80, so the lowest number wins and not the order in which they are
// listed. Keystrokes are logged as virtual-key codes: 163 gives 49, the digit 1, and 172 gives 8,
// backspace.
TEST_F(KeysInterpreterTest, KeysAskForThePageWorkOfTheirRow) {
  const KeyCase cases[] = {
      {"preset key, save held", 0, 0, kNoTarget, kMain, {36}, 5, {"page 4", "select 5/0", "preset action 1"}},
      {"preset key, clear held", 0, 0, kNoTarget, kMain, {37}, 5, {"page 4", "select 5/0", "preset action 3"}},
      {"preset key selects", 0, 0, kNoTarget, kMain, {}, 5, {"page 4", "select 5/0", "preset action 0"}},
      {"preset key in load mode", 2, 0, kNoTarget, kMain, {}, 5, {"select 5/0", "preset action 2"}},
      {"key 33 never switches", 0, 0, kNoTarget, kMain, {}, 33, {"presets key 33"}},
      {"key 34 switches in load mode", 2, 0, kNoTarget, kMain, {}, 34, {"page 4", "presets key 34"}},
      {"previous preset page", 0, 0, kNoTarget, kMain, {}, 30, {"page 4", "page previous"}},
      {"output key, Main bus", 0, 0, kNoTarget, kMain, {}, 40, {"page 2", "main output 40"}},
      {"output key, AUX bus", 0, 0, kNoTarget, kAux, {}, 40, {"page 6", "aux output 40"}},
      {"first output key", 0, 0, kNoTarget, kMain, {}, 39, {"page 2", "main output 39"}},
      {"last output key", 0, 0, kNoTarget, kMain, {}, 46, {"page 2", "main output 46"}},
      {"last layer key", 0, 0, kOutputs, kMain, {}, 68, {"page 3", "main layer 0,68"}},
      {"loop key", 0, kLayerModePicked, kNoTarget, kMain, {}, 48, {"page 6", "loop 5,48"}},
      {"layer key picks", 0, 0, kOutputs, kMain, {}, 55, {"page 3", "main layer 0,55"}},
      {"layer key with 72 held clears", 0, 0, kOutputs, kMain, {72}, 55, {"page 3", "main layer 7,55"}},
      {"AUX layer key with 72 held clears", 0, 0, kOutputs, kAux, {72}, 55, {"page 6", "aux layer 4,55"}},
      {"layer key in colour-keyer mode", 0, kLayerModeColorKeyer, kOutputs, kAux, {}, 55, {"main layer 12,55"}},
      {"source key on the Main layers", 0, kLayerModePicked, kLayers, kMain, {}, 80, {"main layer 5,80"}},
      {"source key on the AUX layers", 0, kLayerModePicked, kLayers, kAux, {}, 80, {"aux layer 5,80"}},
      {"source key on the outputs", 0, 0, kOutputs, kMain, {}, 80, {}},
      {"source key in source mode", 0, kLayerModeSource, kOutputs, kMain, {}, 80, {"input 80"}},
      {"69 with 72 held clears all", 0, 0, kLayers, kMain, {72}, 69, {"page 3", "main layer command 0,72"}},
      {"72 with 69 held clears all", 0, 0, kLayers, kMain, {69}, 72, {"page 3", "main layer command 6,72"}},
      {"72 clears the held layers", 0, 0, kLayers, kMain, {54, 60}, 72,
       {"page 3", "main layer 7,54", "main layer 7,60"}},
      {"69 puts held sources", 0, 0, kLayers, kMain, {76, 90}, 69,
       {"page 3", "main layer command 6,76", "main layer command 6,90"}},
      {"74 opens the colour keyer", 0, 0, kLayers, kMain, {}, 74, {"page 8"}},
      {"74 in colour-keyer mode", 0, kLayerModeColorKeyer, kLayers, kMain, {}, 74, {"page 3"}},
      {"115 with a source held", 0, 0, kLayers, kMain, {90, 80}, 115, {"input 80"}},
      {"115 alone", 0, 0, kLayers, kMain, {}, 115, {"flash 115"}},
      {"effect key", 0, 0, kNoTarget, kMain, {}, 120, {"page 7", "effect key 120"}},
      {"background key", 0, 0, kNoTarget, kMain, {}, 51, {"page 9", "background key 51"}},
      {"group key outside group mode", 0, 0, kNoTarget, kMain, {}, 125, {}},
      {"digit key", 0, 0, kNoTarget, kMain, {}, 163, {"keystroke 49"}},
      {"zero key", 0, 0, kNoTarget, kMain, {}, 173, {"keystroke 48"}},
      {"backspace key", 0, 0, kNoTarget, kMain, {}, 172, {"keystroke 8"}},
      {"enter key, no entry window", 0, 0, kNoTarget, kMain, {}, 174, {"keystroke 13"}},
      {"key 175", 0, 0, kNoTarget, kMain, {}, 175, {"presets key 175"}},
  };
  for (const KeyCase& k : cases) {
    SCOPED_TRACE(k.name);
    // The previous row's key may have changed modes, target, bus or lamps, so each row starts from
    // a fresh context. The row's own state must be applied after this call, or the reset would
    // wipe it.
    SetUp();
    CSystemContext& c = GetSystemContext();
    c.presetKeyMode = k.presetKeyMode, c.layerKeyMode = k.layerKeyMode, c.keyGroup = k.target, c.keyScreen = k.bus;
    for (int h : k.held) c.keys[h].pressed = 1;
    // SetUp leaves the log alone, so without this the lines of earlier rows would be compared with
    // this row.
    actions.log.clear();
    keys.OnPanelKey(k.key);
    EXPECT_EQ(Work(), k.expected);
  }
}

// Checks that state set by one key routes the next. The numbers in the remarks count from each
// row's first key: 41 is 39 + 2, output 3; 55 is 53 + 2, layer 3; 80 is 75 + 5, source 6.
TEST_F(KeysInterpreterTest, OutputThenLayerThenSourceKeys) {
  CSystemContext& c = GetSystemContext();
  c.keyScreen = kMain;
  keys.OnPanelKey(41);  // output 3
  EXPECT_EQ(c.keyGroup, kOutputs);
  // Lamps 154 and 155 show the target, outputs or layers. They exclude each other, so picking a
  // layer must darken the first as it lights the second.
  EXPECT_EQ(c.keys[154].lampB, 1);
  keys.OnPanelKey(55);  // layer 3
  EXPECT_EQ(c.keyGroup, kLayers);
  EXPECT_EQ(c.keys[154].lampB, 0);
  EXPECT_EQ(c.keys[155].lampB, 1);
  EXPECT_EQ(c.layerKeyMode, kLayerModePicked) << "a picked layer";
  keys.OnPanelKey(80);  // source 6 onto it
  // The source key adds no page line: it acts on the layer picked before it and leaves the page as
  // it is.
  EXPECT_EQ(Work(), (Log{"page 2", "main output 41", "page 3", "main layer 0,55", "main layer 5,80"}));
}

TEST_F(KeysInterpreterTest, PresetModesAndGroupKey) {
  CSystemContext& c = GetSystemContext();
  c.keys[33].mode = 4;  // set by the keyboard as the key went down
  keys.OnPanelKey(33);
  EXPECT_EQ(c.presetKeyMode, 2);
  // Adds nothing to the log below: ending the load mode takes the key's whole effect, and no clear
  // action follows.
  keys.OnPanelKey(37);  // no preset key held: only ends the load mode
  EXPECT_EQ(c.presetKeyMode, 0);
  EXPECT_EQ(c.keys[33].mode, 0);
  keys.OnPanelKey(32);
  EXPECT_EQ(c.groupMode, 1);
  EXPECT_EQ(c.keys[32].lampB, 1);
  keys.OnPanelKey(32);
  EXPECT_EQ(c.groupMode, 0);
  EXPECT_EQ(c.keys[32].lampB, 0);
  EXPECT_EQ(Work(), (Log{"presets key 33", "page 4", "group key 32", "page 4", "group key 32"}));
}

TEST_F(KeysInterpreterTest, SourceModeAndEffectModeKeys) {
  CSystemContext& c = GetSystemContext();
  c.layerKeyMode = kLayerModeColorKeyer;
  // The mode was written directly and not reached by a key, so its lamp has to be lit by hand for
  // the switch to have something to darken.
  c.keys[74].lampB = 1;
  keys.OnPanelKey(117);
  EXPECT_EQ(c.layerKeyMode, kLayerModeSource);
  EXPECT_EQ(c.keys[74].lampB, 0);
  EXPECT_EQ(c.keys[117].lampB, 1);
  keys.OnPanelKey(40);  // an output key darkens 117, the mode stays
  EXPECT_EQ(c.keys[117].lampB, 0);
  EXPECT_EQ(c.layerKeyMode, kLayerModeSource);
  // Lamp 117 is dark by now but the mode is still on. The key toggles by the mode, so this press
  // ends it; a toggle by the lamp would enter it again.
  keys.OnPanelKey(117);
  EXPECT_EQ(c.layerKeyMode, 0);
  keys.OnPanelKey(124);
  EXPECT_EQ(c.effectKeyMode, 12);
  EXPECT_EQ(c.keys[124].lampB, 1);
  keys.OnPanelKey(124);
  EXPECT_EQ(c.effectKeyMode, 0);
  EXPECT_EQ(c.keys[124].lampB, 0);
  // Only the last line is checked: leaving the effect mode ends with a reload of the effect page.
  EXPECT_EQ(actions.log.back(), "effect reload");
}

// The first press of 149 loads output 2 into the entry, shows it and passes the key on. Key 153
// shows it again and passes the key without a new target line. The second 149 hides it and is not
// passed on.
TEST_F(KeysInterpreterTest, NumberPadIntoHsizeAndBack) {
  CSystemContext& c = GetSystemContext();
  c.keyScreen = kMain, c.keyGroup = kOutputs;
  actions.outputPanel = true;
  actions.selectedOutput = 2;
  keys.OnPanelKey(149);
  EXPECT_EQ(c.numberEntryTarget, 10);
  keys.OnPanelKey(153);  // +1 on the output target: no reload of the value
  keys.OnPanelKey(149);  // the same key again ends the entry
  EXPECT_EQ(c.numberEntryTarget, 0);
  EXPECT_EQ(c.keys[149].lampB, 0);
  EXPECT_EQ(Work(), (Log{"entry target 2,5", "entry show", "entry key 149", "entry show", "entry key 153", "entry hide"}));

  // Without the panel that it edits, the pad only chooses the field.
  actions.log.clear();
  // The output target is still set, but its panel is hidden, so 148 stores field 8 and no entry
  // window is asked for.
  actions.outputPanel = false;
  keys.OnPanelKey(148);
  EXPECT_EQ(c.numberEntryTarget, 8);
  EXPECT_EQ(Work(), Log{});

  // The layer target reloads the value for +1 too.
  actions.log.clear();
  actions.layerPanel = true;
  actions.selectedLayer = 4;
  // Field 8 chosen by key 148 is still in force, so 153 has an entry to act on. Only the target
  // and the visible panel change here.
  c.keyGroup = kLayers;
  keys.OnPanelKey(153);
  EXPECT_EQ(Work(), (Log{"entry target 4,6", "entry show", "entry key 153"}));
}

// Key 158 changes the bus and keeps the target; 154 changes the target and keeps the bus, which is
// why it too goes to page 6, the AUX page, and not to page 2. Each of the two sends its own page
// command.
TEST_F(KeysInterpreterTest, NumberPadTargetsBusesAndOff) {
  CSystemContext& c = GetSystemContext();
  c.keyScreen = kMain, c.keyGroup = kLayers;
  keys.OnPanelKey(158);  // AUX bus
  EXPECT_EQ(c.keyScreen, kAux);
  keys.OnPanelKey(154);  // outputs
  EXPECT_EQ(c.keyGroup, kOutputs);
  // Set directly, as though a field had been chosen, so that OFF has an entry to end. The entry
  // window is hidden even though the recorder reports it as not visible.
  c.numberEntryTarget = 9;
  c.keyGroup = kLayers;
  keys.OnPanelKey(159);  // OFF closes the AUX layer and ends the entry, no page switch
  EXPECT_EQ(c.numberEntryTarget, 0);
  EXPECT_EQ(Work(), (Log{"page 6", "aux command 52705", "page 6", "aux command 52704", "aux layer 0,159", "entry hide"}));
}

TEST_F(KeysInterpreterTest, ZoomEntryWithoutSignalIsRefused) {
  CSystemContext& c = GetSystemContext();
  c.keyScreen = kMain, c.keyGroup = kZoom;
  // With the layer panel visible, the refusal cannot come from a missing panel. The message has to
  // be the only page work: no entry window, no field kept and no lamp left lit.
  actions.layerPanel = true;
  keys.OnPanelKey(148);
  EXPECT_EQ(c.numberEntryTarget, 0);
  EXPECT_EQ(c.keys[148].lampB, 0);
  EXPECT_EQ(Work(), Log{"message 240"});
}

TEST_F(KeysInterpreterTest, PageLampsFollowThePageShown) {
  CSystemContext& c = GetSystemContext();
  c.numberEntryTarget = 8;
  c.keyGroup = kOutputs;
  // The page passed below is PAGE_MISC, yet AUX and layers are expected: they come from the first
  // screen's page and its edit mode, not from the argument.
  actions.firstScreenPage = PAGE_AUX_SETTING;  // in Layer Edit
  actions.auxEditMode = 1;
  keys.UpdatePageLeds(PAGE_MISC);
  EXPECT_EQ(c.numberEntryTarget, 0);
  EXPECT_EQ(c.keyScreen, kAux);
  EXPECT_EQ(c.keyGroup, kLayers);
  for (int k : {155, 158}) EXPECT_EQ(c.keys[k].lampB, 1) << k;
  for (int k : {145, 154, 157, 148}) EXPECT_EQ(c.keys[k].lampB, 0) << k;
  // The recorder still reports the AUX page on the first screen. For PAGE_OUTPUT the argument
  // decides, and bus, target and lamps all go back to Main and outputs.
  keys.UpdatePageLeds(PAGE_OUTPUT);
  EXPECT_EQ(c.keyScreen, kMain);
  EXPECT_EQ(c.keyGroup, kOutputs);
  for (int k : {154, 157}) EXPECT_EQ(c.keys[k].lampB, 1) << k;
  for (int k : {155, 158}) EXPECT_EQ(c.keys[k].lampB, 0) << k;
}

// ---- TAKE, CUT, panel functions -------------------------------------------------------

TEST_F(KeysInterpreterTest, TakeAndCutBytes) {
  // The time goes out in tenths, rounded to the nearest and held to one byte. 2.26 s is 22.6
  // tenths and becomes 23; 0.04 s is 0.4 and becomes 0; 30 s is 300 and stops at 255, where a
  // plain cut to eight bits would give 44.
  struct Case {
    float time;
    int p1;
  } cases[] = {{2.5f, 25}, {2.3f, 23}, {2.26f, 23}, {0.04f, 0}, {30.0f, 255}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.time);
    // A take clears the ready flag and a panel that is not ready sends none, so every case needs
    // the flag set again. This also empties the recording, which keeps the count at one.
    SetUp();
    GetSystemContext().transitionTime = t.time;
    keys.OnPanelKey(144);
    ASSERT_EQ(Takes().size(), 1u);
    // Pairs of byte index and value; the comparison covers the whole command. Byte 16 is the last
    // octet of the machine's address, 7 for 10.0.0.7.
    EXPECT_EQ(Takes()[0].bytes, Filler({{0, 1}, {1, t.p1}, {2, 1}, {3, 1}, {16, 7}}));
  }
}

// Five requests give two takes. The cut sends time 0 in spite of the 2.5 s set and leaves the
// panel ready; the first TAKE sends 25 and clears the flag. The second TAKE, the cut after it and
// panel function 5 then find the panel not ready.
TEST_F(KeysInterpreterTest, TakeClearsReadyAndASecondTakeSendsNothing) {
  CSystemContext& c = GetSystemContext();
  c.transitionTime = 2.5f;
  keys.OnPanelKey(143);
  EXPECT_EQ(c.panelReady, 1) << "a cut leaves the panel ready";
  EXPECT_EQ(c.keys[144].lampB, 1);
  keys.OnPanelKey(144);
  keys.OnPanelKey(144);
  keys.OnPanelKey(143);
  keys.RunPanelFunction(5, 0);
  ASSERT_EQ(Takes().size(), 2u);
  EXPECT_EQ(Takes()[0].bytes, Filler({{0, 1}, {1, 0}, {2, 1}, {3, 1}, {16, 7}}));
  EXPECT_EQ(Takes()[1].bytes[1], 25);
  EXPECT_EQ(c.panelReady, 0);
  for (int k : {139, 143, 144}) EXPECT_EQ(c.keys[k].lampB, 0) << k;
}

TEST_F(KeysInterpreterTest, GroupTakeIsAPreTakeThenTheDeferredTake) {
  CSystemContext& c = GetSystemContext();
  AddMachine("10.0.0.8", 8);
  c.groupMode = 1;
  c.groupMembers[0][0] = 7;
  c.groupMembers[0][1] = 8;
  keys.OnPanelKey(143);
  keys.OnPanelKey(143);  // a second cut re-arms the same timer
  keys.OnPanelKey(144);
  EXPECT_EQ(Work(), (Log{"defer cut", "defer cut", "defer take"}));
  // Every press sends its own pre-take, marked by 4 in byte 0, even where it only re-arms the
  // deferred one.
  ASSERT_EQ(Takes().size(), 3u);
  for (const Sent& s : Takes()) {
    EXPECT_EQ(s.bytes[0], 4);
    EXPECT_EQ(s.bytes[2], 1);
    EXPECT_EQ(s.bytes[3], 1);
    EXPECT_EQ(s.bytes[16], 7) << "the members' last octets";
    EXPECT_EQ(s.bytes[17], 8);
  }
  // An empty group takes at once.
  SetUp();
  // SetUp has reset the context, so group mode is on with no members. The take then goes out
  // directly, with 1 in byte 0 and not the 4 of a pre-take.
  c.groupMode = 1;
  keys.OnPanelKey(144);
  ASSERT_EQ(Takes().size(), 1u);
  EXPECT_EQ(Takes()[0].bytes[0], 1);
}

TEST_F(KeysInterpreterTest, PanelFunctions) {
  CSystemContext& c = GetSystemContext();
  keys.RunPanelFunction(1, 138);
  EXPECT_EQ(c.transitionToggle, 1);
  EXPECT_EQ(c.keys[138].lampB, 1);
  keys.RunPanelFunction(2, 140);
  keys.RunPanelFunction(0, 137);
  EXPECT_EQ(c.panelLocked, 1);
  EXPECT_EQ(actions.log.back(), "lock 1");
  // From here function 1 must be refused. The count of two commands below covers both this refusal
  // and the lock, which is only posted to the page side.
  c.SetPanelReady(false);
  keys.RunPanelFunction(1, 138);  // not ready: flashes 138, sends nothing
  EXPECT_EQ(c.keys[138].mode, 5);
  const auto sent = RecordingLink::Commands();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].code, CMD_TAKE);
  EXPECT_EQ(sent[0].bytes[0], 3);
  EXPECT_EQ(sent[0].bytes[1], 1);
  EXPECT_EQ(sent[1].code, CMD_PANEL_TOGGLE_A);
  EXPECT_EQ(sent[1].bytes[0], 1);
  keys.RunPanelFunction(4, 120);  // function 4 is the key itself
  // The last log line is still the one from function 4, so this call added nothing. Function 4
  // itself ran although the panel has been locked since function 0.
  keys.RunPanelFunction(9, 0);    // unknown: nothing
  EXPECT_EQ(actions.log.back(), "effect key 120");
}

// These keys have a numbering of their own: 3 chooses a bank here, while low numbers on the panel
// select presets. The selection is also logged with 1 after the slash, where panel keys give 0.
TEST_F(KeysInterpreterTest, UsbPresetBankKeys) {
  CSystemContext& c = GetSystemContext();
  keys.OnPresetBankKey(3);
  EXPECT_EQ(c.presetBank, 3);
  keys.OnPresetBankKey(30);
  keys.OnPresetBankKey(11);
  keys.OnPresetBankKey(50);
  EXPECT_EQ(Work(), (Log{"bank 3", "page 4", "select 107/1", "preset action 2", "presets key 176"}));
  keys.OnPresetBankKey(76);
  // One take in the whole test: key 76 sent it, and the bank and preset keys before it sent none.
  ASSERT_EQ(Takes().size(), 1u);
  EXPECT_EQ(Takes()[0].bytes[1], 0);
}

TEST_F(KeysInterpreterTest, ToggleLampsAndKeyUp) {
  CSystemContext& c = GetSystemContext();
  c.panelToggleB = 1;
  c.panelLocked = 0;
  keys.UpdateToggleLeds();
  EXPECT_EQ(c.keys[141].lampB, 1);
  EXPECT_EQ(c.keys[137].lampB, 0);
  // The change mark is needed for a dark lamp too, because the keyboard pushes only marked keys to
  // the panel; without it a lamp going out would stay lit there.
  EXPECT_EQ(c.keys[137].changed, 1);
  keys.OnPanelKeyUp(153);
  // Releasing 154 logs nothing; of the two keys only 153 has a repeat to stop.
  keys.OnPanelKeyUp(154);
  EXPECT_EQ(Work(), Log{"entry stop 153"});
}

}  // namespace
}  // namespace zeb::test
