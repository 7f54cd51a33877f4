// Media-server request texts, replies into the server cache, the browser's
// record merged back, and the custom devices' "Preset_operate" messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/protocol/media_server_info.h"

namespace zeb {
namespace {

// Checks three paths through the media-server protocol code: request texts built from a kind and
// two values, server replies parsed into a cache, and preset messages turned into callbacks. The
// reply tests write XML with two small helpers, hand it to the parser with one shared address,
// then read the record back from the cache under that address. The cache is the only state that
// lasts between calls, and each test that needs one makes its own. Merges need a record already
// cached for the address, so those tests first show the refusal, then put a record in and merge
// again.
const QString kIp = QStringLiteral("192.168.1.10");

// The texts are compared character for character, uneven spaces around the equals signs included,
// so tidying the builder's output breaks this test. Kinds 7, 8, 16 and -1 expect empty text, and
// kind 6 leaves its second value out of the request.
TEST(MediaRequests, TextsOfEveryKind) {
  const QString head = QStringLiteral("<zebConsole type = \"request\" ver= \"1\">");
  const QString tail = QStringLiteral("</zebConsole>");
  struct Case {
    int kind;
    const char* v1;
    const char* v2;
    const char* body;  // between the start and the end tag; null: empty text
  } cases[] = {
      {0, "", "", "<cmdRequest cmd=\"SetPlayStatus\"/><cmdRequest type= \"playStatus\" value = \"PLAYING\"/>"},
      {1, "", "", "<cmdRequest cmd=\"SetPlayStatus\"/><cmdRequest type= \"playStatus\" value = \"PAUSE\"/>"},
      {2, "", "", "<cmdRequest cmd=\"SetPlayStatus\"/><cmdRequest type= \"playStatus\" value = \"STOP\"/>"},
      {3, "2", "", "<cmdRequest cmd=\"SetLayerStatus\"/><cmdRequest type= \"posId\" value = \"2\"/>"
                   "<cmdRequest type= \"playStatus\" value = \"PLAYING\"/>"},
      {4, "1", "", "<cmdRequest cmd=\"SetLayerStatus\"/><cmdRequest type= \"posId\" value = \"1\"/>"
                   "<cmdRequest type= \"playStatus\" value = \"PAUSE\"/>"},
      {5, "7", "", "<cmdRequest cmd=\"SetLayerStatus\"/><cmdRequest type= \"posId\" value = \"7\"/>"
                   "<cmdRequest type= \"playStatus\" value = \"STOP\"/>"},
      {6, "3", "false", "<cmdRequest cmd=\"SwitchScene\"/><cmdRequest type= \"sceneIdx\" value = \"3\"/>"},
      {7, "x", "y", nullptr},
      {8, "", "", nullptr},
      {9, "", "", "<cmdRequest cmd=\"GetAllInfo\"/>"},
      {10, "true", "", "<cmdRequest cmd=\"SetLoopPlay\"/><cmdRequest type= \"loopPlay\" value = \"true\"/>"},
      {11, "false", "", "<cmdRequest cmd=\"SetListPlay\"/><cmdRequest type= \"listPlay\" value = \"false\"/>"},
      {12, "true", "", "<cmdRequest cmd=\"SetLayerLock\"/><cmdRequest type= \"isLocked\" value = \"true\"/>"},
      {13, "4", "true", "<cmdRequest cmd=\"SetLayerLoop\"/><cmdRequest type= \"posId\" value = \"4\"/>"
                        "<cmdRequest type= \"loopPlay\" value = \"true\"/>"},
      {14, "5", "false", "<cmdRequest cmd=\"SetVolume\"/><cmdRequest type= \"posId\" value = \"5\"/>"
                         "<cmdRequest type= \"volumeOn\" value = \"false\"/>"},
      {15, "", "", "<cmdRequest cmd=\"GetCurrentInfo\"/>"},
      {16, "", "", nullptr},
      {-1, "", "", nullptr},
  };
  for (const Case& c : cases) {
    const QString got = BuildMediaServerRequest(c.kind, QString::fromLatin1(c.v1), QString::fromLatin1(c.v2));
    const QString want = c.body ? head + QString::fromLatin1(c.body) + tail : QString();
    // Both sides are turned into std::string, so a null QString and an empty one count as equal
    // here.
    EXPECT_EQ(got.toStdString(), want.toStdString()) << "kind " << c.kind;
  }
}

// Puts the body into the envelope the parser looks for; the spelling cmdRespons is part of the
// format. Nothing is escaped, so the body must already be valid markup.
std::string Reply(const std::string& cmd, const std::string& body) {
  return "<?xml version=\"1.0\"?><zebConsole type=\"respons\"><cmdRespons cmd=\"" + cmd + "\">" + body +
         "</cmdRespons></zebConsole>";
}

// The status goes in unchecked, which lets tests send values the parser doesn't know. The picture
// attribute is written even when empty, and its text is pairs of hex digits.
std::string Layer(int pos, const char* status, bool loop = false, bool volume = false, const std::string& pic = "") {
  return "<layer posId=\"" + std::to_string(pos) + "\" playStatus=\"" + status + "\" loopPlay=\"" +
         (loop ? "true" : "false") + "\" volumeOn=\"" + (volume ? "true" : "false") + "\" picture=\"" + pic + "\"/>";
}

TEST(MediaReplies, GetAllInfoReplacesTheCachedRecordWhole) {
  MediaServerCache cache;
  // The config element is what completes the record: the three scenes before it are stored, while
  // the one named "after" comes too late.
  const std::string three = Reply(
      "GetAllInfo",
      "<scene name=\"A\" posId=\"0\">" + Layer(0, "PLAYING", true, true, "89504e47") + Layer(1, "bogus") + Layer(2, "STOP") +
          "</scene><scene name=\"B\" posId=\"1\" loopUnvalid=\"true\">" + Layer(0, "PAUSE") + Layer(1, "bogus") +
          Layer(2, "x") + "</scene><scene name=\"C\" posId=\"2\" loopUnvalid=\"TRUE\"/>"
          "<config playStatus=\"PLAYING\" currentScene=\"B\" loopPlay=\"true\" listPlay=\"false\" isLocked=\"true\" "
          "isAutoPlay=\"true\"/><scene name=\"after\" posId=\"3\"/>");
  const auto updates = ParseServerReply(three, kIp, cache);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].kind, ReplyUpdate::kAllInfo);
  auto r = cache.Get(kIp);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->ip, kIp);
  ASSERT_EQ(r->scenes.size(), 3u) << "a scene after the config element is not stored";
  EXPECT_EQ(r->playStatus, PLAY_PLAYING);
  EXPECT_EQ(r->currentScene, QStringLiteral("B"));
  EXPECT_TRUE(r->loopPlay && !r->listPlay && r->locked && r->autoPlay);
  const ServerScene& a = r->scenes[0];
  // The attribute says the opposite of the field. Scene A has no loopUnvalid and counts as valid,
  // B has "true" and is invalid, C has "TRUE" and stays valid.
  EXPECT_TRUE(a.loopValid);
  EXPECT_FALSE(r->scenes[1].loopValid);
  EXPECT_TRUE(r->scenes[2].loopValid) << "only the text true marks a loop invalid";
  ASSERT_EQ(a.layers.size(), 3u);
  // Eight hex digits give four bytes, and lower-case digits are accepted.
  EXPECT_EQ(a.layers[0].picture, (std::vector<std::uint8_t>{0x89, 0x50, 0x4E, 0x47}));
  EXPECT_TRUE(a.layers[0].loopPlay && a.layers[0].volumeOn);
  // An unknown status keeps the one of the layer read before it.
  EXPECT_EQ(a.layers[1].playStatus, PLAY_PLAYING);
  EXPECT_EQ(a.layers[2].playStatus, PLAY_STOP);
  // PAUSE from layer 0 of scene B carries across two unknown values in a row, "bogus" and then
  // "x".
  EXPECT_EQ(r->scenes[1].layers[1].playStatus, PLAY_PAUSE);
  EXPECT_EQ(r->scenes[1].layers[2].playStatus, PLAY_PAUSE);

  // A second reply for the same address must leave one scene, not four. The status last carried in
  // the first reply was PAUSE, so the STOP expected below also shows that the carried status
  // starts afresh with each reply.
  const std::string one = Reply("GetAllInfo", "<scene name=\"Z\" posId=\"0\">" + Layer(5, "playing") +
                                                  "</scene><config playStatus=\"STOP\"/>");
  ParseServerReply(one, kIp, cache);
  r = cache.Get(kIp);
  ASSERT_EQ(r->scenes.size(), 1u);
  EXPECT_EQ(r->scenes[0].layers[0].playStatus, PLAY_STOP) << "lower case is not a play status";
  // The first reply had set this to true; a config without the attribute resets it.
  EXPECT_FALSE(r->autoPlay);
}

TEST(MediaReplies, PicturesStopAt8000Bytes) {
  MediaServerCache cache;
  const std::string hex(20001, 'a');  // 10,000 pairs and an odd digit
  ParseServerReply(Reply("GetAllInfo", "<scene name=\"A\" posId=\"0\">" + Layer(0, "STOP", false, false, hex) +
                                           "</scene><config/>"),
                   kIp, cache);
  const auto r = cache.Get(kIp);
  // The sizes are checked left to right before anything is indexed, so a failed parse ends the
  // test here instead of reading past a vector.
  ASSERT_TRUE(r && r->scenes.size() == 1 && r->scenes[0].layers.size() == 1);
  EXPECT_EQ(r->scenes[0].layers[0].picture.size(), 8000u);
  EXPECT_EQ(r->scenes[0].layers[0].picture.back(), 0xAA);
  // The F has no partner digit and is dropped, not padded into a byte of its own.
  EXPECT_EQ(HexPairsToBytes(u"0aF", 10), (std::vector<std::uint8_t>{0x0A}));
}

TEST(MediaReplies, GetCurrentInfoMergesIntoACachedRecordOnly) {
  MediaServerCache cache;
  const std::string current = Reply(
      "GetCurrentInfo", "<scene name=\"B\" posId=\"1\" loopUnvalid=\"true\">" + Layer(5, "PAUSE", true, true) +
                            "</scene><config playStatus=\"odd\" currentScene=\"B\" listPlay=\"true\"/>");
  EXPECT_TRUE(ParseServerReply(current, kIp, cache).empty()) << "no cached record";
  EXPECT_FALSE(cache.Contains(kIp));

  // Both scenes get layers with posId 4 and 5, so index 1 is the layer the reply names and index 0
  // is the control.
  MediaServerInfo rec;
  rec.ip = kIp;
  rec.playStatus = PLAY_PLAYING;
  for (const char* name : {"A", "B"}) {
    ServerScene s;
    s.name = QString::fromLatin1(name);
    for (int pos : {4, 5}) {
      ServerLayer l;
      l.posId = pos;
      // The reply's picture attribute is empty, so these bytes show whether a merge wipes a cached
      // picture.
      l.picture = {1, 2};
      s.layers.push_back(l);
    }
    rec.scenes.push_back(s);
  }
  cache.Store(rec);
  const auto updates = ParseServerReply(current, kIp, cache);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].kind, ReplyUpdate::kCurrentInfo);
  EXPECT_EQ(updates[0].scene.name, QStringLiteral("B"));
  const auto r = cache.Get(kIp);
  EXPECT_EQ(r->playStatus, PLAY_PLAYING) << "an unknown status leaves the cached one";
  EXPECT_TRUE(r->listPlay);
  // Layers are matched by posId alone: the reply names only scene B, yet layer 5 of scene A
  // changes too. The loopValid flag checked afterwards goes by scene name instead.
  for (const ServerScene& s : r->scenes) {
    EXPECT_EQ(s.layers[1].playStatus, PLAY_PAUSE) << "layer 5 of every scene";
    EXPECT_TRUE(s.layers[1].loopPlay && s.layers[1].volumeOn);
    EXPECT_EQ(s.layers[0].playStatus, PLAY_STOP) << "layer 4 untouched";
    EXPECT_EQ(s.layers[1].picture, (std::vector<std::uint8_t>{1, 2}));
  }
  EXPECT_TRUE(r->scenes[0].loopValid);
  EXPECT_FALSE(r->scenes[1].loopValid) << "the scene of that name";

  // Replies that are not understood change nothing.
  for (const std::string& junk : {std::string("not xml"), std::string("<other/>"),
                                  Reply("Unknown", "<config playStatus=\"STOP\"/>"),
                                  std::string("<zebConsole><x cmd=\"GetAllInfo\"/></zebConsole>")})
    EXPECT_TRUE(ParseServerReply(junk, kIp, cache).empty()) << junk;
  // One of the rejected replies carried playStatus STOP under an unknown command, so PLAYING here
  // shows its config was not applied.
  EXPECT_EQ(cache.Get(kIp)->playStatus, PLAY_PLAYING);
}

TEST(MediaReplies, TheBrowsersRecordMergesBack) {
  MediaServerCache cache;
  MediaServerInfo browser;
  browser.ip = kIp;
  EXPECT_FALSE(cache.MergeFromBrowser(browser)) << "no cached record";
  // Adds an entry the first time and returns false once one exists, leaving a record for the later
  // merge to work on.
  EXPECT_TRUE(cache.AddEmptyIfMissing(kIp));
  EXPECT_FALSE(cache.AddEmptyIfMissing(kIp));
  // This is a copy, so the edits below reach the cache only through Store.
  MediaServerInfo cached = *cache.Get(kIp);
  ServerScene s;
  s.name = QStringLiteral("A");
  s.loopValid = false;
  s.layers.resize(1);
  cached.scenes = {s};
  cached.autoPlay = true;
  cache.Store(cached);
  browser.currentScene = QStringLiteral("A");
  browser.playStatus = PLAY_PAUSE;
  browser.locked = browser.listPlay = browser.loopPlay = true;
  // This scene has no name, yet its layer values must land in cached scene "A", so names are not
  // what pairs them. Its loopValid of true must not replace the cached false, and the second copy
  // in the list must not add a scene.
  ServerScene bs;
  bs.layers.resize(1);
  bs.layers[0].playStatus = PLAY_PLAYING;
  bs.layers[0].volumeOn = true;
  bs.loopValid = true;
  browser.scenes = {bs, bs};
  ASSERT_TRUE(cache.MergeFromBrowser(browser));
  const auto r = cache.Get(kIp);
  EXPECT_EQ(r->currentScene, QStringLiteral("A"));
  EXPECT_EQ(r->playStatus, PLAY_PAUSE);
  // The first three flags come from the browser's record; autoPlay was set only in the cached one
  // and must survive the merge.
  EXPECT_TRUE(r->locked && r->listPlay && r->loopPlay && r->autoPlay);
  ASSERT_EQ(r->scenes.size(), 1u) << "the scene list stays as cached";
  EXPECT_FALSE(r->scenes[0].loopValid);
  EXPECT_EQ(r->scenes[0].layers[0].playStatus, PLAY_PLAYING);
  EXPECT_TRUE(r->scenes[0].layers[0].volumeOn);
}

// Preset numbers count from 1 in the message and from 0 in the callback: 300 becomes "load 299"
// and 1 becomes "load 0", while 0 and 301 are dropped. Preset_operate must come before its
// commands as a sibling, tag names are case-sensitive, and SavePreset triggers no call.
TEST(PresetOperate, LoadsPresetsInRangeAndAsksForTakes) {
  struct Case {
    const char* text;
    std::vector<std::string> calls;
  } cases[] = {
      {"<Preset_operate/><LoadPreset>300</LoadPreset>", {"load 299"}},
      {"<Preset_operate/><LoadPreset>1</LoadPreset><Take/><SavePreset>3</SavePreset>", {"load 0", "take"}},
      {"<Preset_operate/><LoadPreset>0</LoadPreset><LoadPreset>301</LoadPreset>", {}},
      {"<Preset_operate><LoadPreset>5</LoadPreset></Preset_operate>", {}},  // nested: not examined
      {"<LoadPreset>5</LoadPreset><Preset_operate/>", {}},
      {"<Preset_operate/><take/><loadpreset>5</loadpreset>", {}},
      {"<Other/><LoadPreset>5</LoadPreset>", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> calls;
    // The callbacks hold a reference to this round's list, so the handler is rebuilt for each case
    // along with it.
    PresetOperateHandler h;
    h.loadPreset = [&](int n) { calls.push_back("load " + std::to_string(n)); };
    h.take = [&] { calls.push_back("take"); };
    const std::string text = c.text;
    // The parser gets a pointer and a length, so the local string must stay alive during the call.
    // The callbacks have run by the time it returns, which is why the list can be compared
    // straight away, order included.
    ParsePresetOperate(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), h);
    EXPECT_EQ(calls, c.calls) << c.text;
  }
}

}  // namespace
}  // namespace zeb
