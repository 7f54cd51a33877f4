// What a hostile media server or custom device can make the readers do: the
// work of the frame reader, the XML reader and the cache merges grows in step
// with the input (counted, for an input and one four times its size), the
// bytes the frame reader keeps stay bounded, a stream of bad frames is refused,
// and replies beyond any server are cut to their caps.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "devices/protocol/media_frames.h"
#include "devices/protocol/media_server_info.h"
#include "devices/protocol/xml_doc.h"

namespace zeb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// `blocks` headers back to back, each with a right header sum and the same
// length L = 11q + 1 (q odd). Every payload is whole headers, whose bytes add
// up to an odd number per header, so the q headers' sum is odd and never
// equals the 'Z' (even) that stands where the payload sum should: every
// complete frame is bad, and each one's payload spans about half the stream.
Bytes BadHeaderStream(std::size_t blocks) {
  std::size_t q = blocks / 2;
  if (q % 2 == 0) ++q;
  const std::uint32_t l = std::uint32_t(11 * q + 1);
  Bytes h = {'Z', 'E', 'B', 0x01, 0x00, 0x00, std::uint8_t(l), std::uint8_t(l >> 8), std::uint8_t(l >> 16),
             std::uint8_t(l >> 24), 0};
  h[10] = Checksum8(&h[3], 7);
  Bytes out;
  for (std::size_t i = 0; i < blocks; ++i) out.insert(out.end(), h.begin(), h.end());
  return out;
}

struct FeedResult {
  std::uint64_t work = 0;
  std::size_t maxHeld = 0;
  int payloads = 0;
};

FeedResult FeedInChunks(FrameReader& r, const Bytes& stream, std::size_t chunk) {
  FeedResult out;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    const std::size_t n = std::min(chunk, stream.size() - at);
    out.payloads += r.Feed(stream.data() + at, n, nullptr);
    out.maxHeld = std::max(out.maxHeld, r.HeldBytes());
  }
  out.work = r.Work();
  return out;
}

TEST(FrameReaderWork, BadFramesCostWorkInStepWithTheBytes) {
  constexpr unsigned kNoLimit = ~0u;
  std::uint64_t work[2];
  for (int k = 0; k < 2; ++k) {
    const Bytes stream = BadHeaderStream(k == 0 ? 2000 : 8000);
    for (std::size_t chunk : {stream.size(), std::size_t(1500)}) {
      FrameReader r(FrameReader::kMaxLength, kNoLimit);
      const FeedResult got = FeedInChunks(r, stream, chunk);
      EXPECT_EQ(got.payloads, 0);
      EXPECT_LE(got.work, 4 * stream.size()) << stream.size() << " bytes in chunks of " << chunk;
      work[k] = got.work;
    }
  }
  EXPECT_LE(work[1], 5 * work[0]) << "four times the bytes, " << double(work[1]) / double(work[0]) << " times the work";
}

// A length just inside the bound is waited for, one above it is a bad frame;
// what is held (read bytes not yet dropped included) never passes twice the
// longest frame plus one chunk.
TEST(FrameReaderWork, HeldBytesStopAtTheLengthBound) {
  constexpr std::uint64_t kBound = 4096;
  for (std::uint32_t l : {std::uint32_t(kBound), std::uint32_t(kBound + 1)}) {
    Bytes h = {'Z', 'E', 'B', 0x01, 0x00, 0x00, std::uint8_t(l), std::uint8_t(l >> 8), 0, 0, 0};
    h[10] = Checksum8(&h[3], 7);
    Bytes stream;
    for (int i = 0; i < 200; ++i) {
      stream.insert(stream.end(), h.begin(), h.end());
      stream.insert(stream.end(), 300, std::uint8_t('x'));
    }
    FrameReader r(kBound, ~0u);
    const FeedResult got = FeedInChunks(r, stream, 512);
    EXPECT_LE(got.maxHeld, 2 * (kBound + 11 + 512)) << "L = " << l;
    if (l > kBound) {
      EXPECT_LT(got.maxHeld, 2 * 11u) << "a length above the bound is never waited for (only a cut header is kept)";
      EXPECT_EQ(r.BadFramesInARow(), 200u);
    }
  }
}

TEST(FrameReaderWork, SixteenBadFramesInARowRefuseTheStreamUntilReset) {
  Bytes bad = BuildFrame({'<', 'x', '/', '>'}, 0);
  bad.back() = std::uint8_t(bad.back() + 1);
  const Bytes good = BuildFrame({'<', 'o', 'k', '/', '>'}, 0);
  auto feed = [](FrameReader& r, const Bytes& b) { return r.Feed(b.data(), b.size(), nullptr); };

  FrameReader r;
  for (unsigned i = 0; i + 1 < FrameReader::kMaxBadFrames; ++i) feed(r, bad);
  EXPECT_EQ(feed(r, good), 1) << "a good frame ends the run of bad ones";
  for (unsigned i = 0; i + 1 < FrameReader::kMaxBadFrames; ++i) feed(r, bad);
  EXPECT_FALSE(r.Refused());
  Bytes last = bad;
  last.insert(last.end(), good.begin(), good.end());
  EXPECT_EQ(feed(r, last), 0) << "the frame after the sixteenth bad one is not read";
  EXPECT_TRUE(r.Refused());
  EXPECT_EQ(r.HeldBytes(), 0u);
  EXPECT_EQ(feed(r, good), 0);
  r.Reset();
  EXPECT_EQ(feed(r, good), 1);
}

// ---- the XML reader ----------------------------------------------------------------

std::u16string Repeat(const char16_t* piece, std::size_t n) {
  std::u16string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// The shapes that walked the open elements for every end tag, or lifted the
// children of unclosed elements one level at a time.
TEST(XmlIndexWork, EveryShapeCostsWorkInStepWithItsLength) {
  struct Shape {
    const char* name;
    std::u16string (*make)(std::size_t n);
  } shapes[] = {
      {"open elements and end tags of no open element",
       [](std::size_t n) { return Repeat(u"<a>", n) + Repeat(u"</b>", n); }},
      {"nested start tags never closed", [](std::size_t n) { return Repeat(u"<a>", n); }},
      {"unclosed start tags closed by the outermost end tag",
       [](std::size_t n) { return u"<r>" + Repeat(u"<a><b/>", n) + u"</r>"; }},
      {"end tags matching by the leading part of a name",
       [](std::size_t n) { return Repeat(u"<a=1><a[2]>", n) + Repeat(u"</a></c>", n); }},
  };
  for (const Shape& s : shapes) {
    std::uint64_t work[2];
    for (int k = 0; k < 2; ++k) {
      const std::size_t n = k == 0 ? 500 : 2000;  // within the nesting bound
      const std::u16string text = s.make(n);
      CXmlDoc doc(text);
      work[k] = doc.IndexWork();
      EXPECT_LE(work[k], 2 * text.size()) << s.name << ", n = " << n;
    }
    EXPECT_LE(work[1], 5 * work[0]) << s.name;
  }
}

// The results for unmatched and unclosed tags are those of the element index
// tables; here the same at a depth and width no table reaches.
TEST(XmlIndexWork, DeepAndWideDocumentsKeepTheirShape) {
  {
    CXmlDoc doc(Repeat(u"<a>", 3000) + Repeat(u"</b>", 3000));
    ASSERT_EQ(doc.ElementCount(), 3000u);
    for (std::uint32_t i = 1; i <= 3000; ++i) {
      EXPECT_EQ(doc.Entry(i).parent, 0u) << "unclosed: every element lifted to the top level";
      EXPECT_EQ(doc.Entry(i).firstChild, 0u);
      EXPECT_EQ(doc.Entry(i).nextSibling, i < 3000 ? i + 1 : 0u);
    }
    EXPECT_EQ(doc.Entry(1).prevSibling, 3000u);
  }
  {
    // <a> nested, then closed from the inside: every level keeps its parent.
    CXmlDoc doc(Repeat(u"<a>", 3000) + Repeat(u"</a>", 3000));
    for (std::uint32_t i = 1; i <= 3000; ++i) EXPECT_EQ(doc.Entry(i).parent, i - 1);
    EXPECT_EQ(doc.Entry(1).length, 3000 * 7);
  }
  {
    // The outer end tag closes the unclosed <a>s between: their <b/>s are
    // lifted next to them, all under r, in document order.
    CXmlDoc doc(u"<r>" + Repeat(u"<a><b/>", 500) + u"</r>");
    ASSERT_EQ(doc.ElementCount(), 1001u);
    std::uint32_t count = 0, expected = 2;
    for (std::uint32_t c = doc.Entry(1).firstChild; c; c = doc.Entry(c).nextSibling, ++count, ++expected) {
      EXPECT_EQ(c, expected);
      EXPECT_EQ(doc.Entry(c).parent, 1u);
    }
    EXPECT_EQ(count, 1000u);
  }
}

// An end tag closes an open element whose name goes on after it with '=',
// '[' or ']'; the innermost such element first, and never one whose name only
// starts the same.
TEST(XmlIndexWork, EndTagsMatchTheLeadingPartOfANameUpToABreak) {
  CXmlDoc doc(u"<a=1><ab><a[2]></a></ab></a><c]d></c>");
  ASSERT_EQ(doc.ElementCount(), 4u);
  EXPECT_EQ(doc.Entry(3).endTagLength, 4u) << "a[2] closed by </a>";
  EXPECT_EQ(doc.Entry(3).parent, 2u);
  EXPECT_EQ(doc.Entry(2).endTagLength, 5u) << "ab by </ab>, not by </a>";
  EXPECT_EQ(doc.Entry(1).endTagLength, 4u) << "a=1 by the second </a>";
  EXPECT_EQ(doc.Entry(4).parent, 0u);
  EXPECT_EQ(doc.Entry(4).endTagLength, 4u) << "c]d by </c>";
}

TEST(XmlIndexWork, NestingBeyondTheBoundIsReadAsUnclosedStartTags) {
  const std::uint32_t deep = CXmlDoc::kMaxDepth + 10;
  CXmlDoc doc(Repeat(u"<a>", deep) + u"<b/>" + Repeat(u"</a>", deep));
  ASSERT_EQ(doc.ElementCount(), deep + 1);
  EXPECT_EQ(doc.Entry(CXmlDoc::kMaxDepth).parent, CXmlDoc::kMaxDepth - 1);
  EXPECT_EQ(doc.Entry(CXmlDoc::kMaxDepth + 1).parent, CXmlDoc::kMaxDepth) << "deeper: a child that stays closed";
  EXPECT_EQ(doc.Entry(CXmlDoc::kMaxDepth + 1).endTagLength, 0u);
  EXPECT_EQ(doc.Entry(deep + 1).parent, CXmlDoc::kMaxDepth) << "b sits beside the deeper start tags";
  EXPECT_EQ(doc.Entry(1).endTagLength, 4u) << "the outermost element is closed by its end tag";
}

// Names full of break characters ('[', ']', '='): each leading part up to one
// is a name the element can be closed by. What the reader holds to match them
// stays a few words per character of the text, for one such name or many,
// open at once or one after another.
TEST(XmlIndexWork, NamesOfBreakCharactersCostAFewWordsPerCharacter) {
  struct Shape {
    const char* name;
    std::u16string (*make)(std::size_t n);
  } shapes[] = {
      {"one start tag of brackets", [](std::size_t n) { return u"<r><a" + Repeat(u"[", n) + u"></r>"; }},
      {"one start tag of closing brackets and equals signs",
       [](std::size_t n) { return u"<a" + Repeat(u"]=", n / 2) + u">"; }},
      {"many such tags open at once",
       [](std::size_t n) { return Repeat((u"<a" + Repeat(u"[", 200) + u">").c_str(), n / 203); }},
      {"many such tags closed by their leading parts",
       [](std::size_t n) { return Repeat((u"<a" + Repeat(u"[", 100) + u"></a[[>").c_str(), n / 110); }},
  };
  for (const Shape& s : shapes) {
    for (std::size_t n : {std::size_t(2000), std::size_t(200000)}) {
      const std::u16string text = s.make(n);
      CXmlDoc doc(text);
      EXPECT_LE(doc.IndexNameBytes(), 24 * text.size()) << s.name << ", n = " << n;
      EXPECT_LE(doc.IndexWork(), 2 * text.size() + 16) << s.name << ", n = " << n;
    }
  }
  CXmlDoc doc(u"<r><a" + Repeat(u"[", 100000) + u"></a[[[></r>");
  ASSERT_EQ(doc.ElementCount(), 2u);
  EXPECT_EQ(doc.Entry(2).endTagLength, 7u) << "closed by a leading part of its name";
  EXPECT_EQ(doc.Entry(1).endTagLength, 4u);
}

// Which end tag closes which element, against a plain walk down the open
// elements, on documents of few names nested and closed at random: names that
// share their leading parts, many open at once, the same name open many times.
TEST(XmlIndexWork, EndTagsCloseWhatAWalkDownTheOpenElementsFinds) {
  auto matches = [](std::u16string_view end, std::u16string_view open) {
    if (end.size() > open.size() || open.compare(0, end.size(), end) != 0) return false;
    if (end.size() == open.size()) return true;
    const char16_t c = open[end.size()];
    return c == u' ' || c == u'=' || c == u'/' || c == u'[' || c == u']';
  };
  const std::u16string names[] = {u"a", u"a[", u"a[[", u"a[1]", u"a[1]=", u"a=", u"b", u"ab", u"a[[[[[[[[[[[[[["};
  std::mt19937 rng(54);
  for (int round = 0; round < 300; ++round) {
    std::u16string text;
    const int tags = 50 + int(rng() % 400);
    for (int t = 0; t < tags; ++t) {
      const std::u16string& n = names[rng() % std::size(names)];
      switch (rng() % 5) {
        case 0: case 1: text += u"<" + n + u">"; break;
        case 2: text += u"<" + n + u"/>"; break;
        default: text += u"</" + n + u">"; break;
      }
    }
    // The plain walk: each element's end (the end of its end tag), 0 when unclosed.
    std::map<std::int32_t, std::int32_t> expected;
    std::vector<std::pair<std::u16string, std::int32_t>> open;
    XmlTokenScanner sc;
    sc.text = text.c_str();
    sc.length = std::int32_t(text.size());
    XmlNodeToken node;
    for (int type; (type = CXmlDoc::ParseNode(sc, node)) != XNODE_END;) {
      if (type == XNODE_START_TAG) {
        expected[node.start] = 0;
        if (!node.emptyElement) open.emplace_back(std::u16string(sc.Token()), node.start);
      } else if (type == XNODE_END_TAG) {
        for (std::size_t i = open.size(); i-- > 0;) {
          if (!matches(sc.Token(), open[i].first)) continue;
          expected[open[i].second] = node.start + node.length;
          open.resize(i);
          break;
        }
      }
    }
    CXmlDoc doc(text);
    ASSERT_EQ(doc.ElementCount(), expected.size());
    for (std::uint32_t i = 1; i <= doc.ElementCount(); ++i) {
      const XmlElementEntry& e = doc.Entry(i);
      const std::int32_t end = expected[e.start];
      EXPECT_EQ(e.endTagLength != 0, end != 0) << "round " << round << ", element at " << e.start;
      if (end) {
        EXPECT_EQ(e.start + e.length, end) << "round " << round << ", element at " << e.start;
      }
    }
  }
}

// ---- the server cache ----------------------------------------------------------------

ServerScene SceneOf(std::size_t layers, std::int32_t playStatus) {
  ServerScene s;
  for (std::size_t i = 0; i < layers; ++i) {
    ServerLayer l;
    l.posId = std::int32_t(i);
    l.playStatus = playStatus;
    l.volumeOn = true;
    s.layers.push_back(l);
  }
  return s;
}

TEST(MediaCacheWork, MergesTakeStepsInStepWithTheLayers) {
  const QString ip = QStringLiteral("10.0.0.5");
  std::uint64_t current[2], browser[2];
  for (int k = 0; k < 2; ++k) {
    const std::size_t n = k == 0 ? 1000 : 4000;
    MediaServerCache cache;
    MediaServerInfo cached;
    cached.ip = ip;
    cached.scenes = {SceneOf(n, PLAY_STOP), SceneOf(n, PLAY_STOP)};
    cache.Store(cached);
    const ServerScene playing = SceneOf(n, PLAY_PLAYING);
    ASSERT_TRUE(cache.MergeCurrentInfo(ip, MediaServerInfo{}, false, playing, nullptr));
    current[k] = cache.LastMergeSteps();
    EXPECT_EQ(cache.Get(ip)->scenes[1].layers[n - 1].playStatus, PLAY_PLAYING);
    MediaServerInfo back;
    back.ip = ip;
    back.scenes = {SceneOf(n, PLAY_PAUSE)};
    ASSERT_TRUE(cache.MergeFromBrowser(back));
    browser[k] = cache.LastMergeSteps();
    EXPECT_EQ(cache.Get(ip)->scenes[0].layers[0].playStatus, PLAY_PAUSE);
    EXPECT_LE(current[k], 4 * n);
    EXPECT_LE(browser[k], 4 * n);
  }
  EXPECT_LE(current[1], 5 * current[0]);
  EXPECT_LE(browser[1], 5 * browser[0]);
}

// Layers with the same posId: the last one given wins, as it always did.
TEST(MediaCacheWork, TheLastLayerWithAPosIdWins) {
  const QString ip = QStringLiteral("10.0.0.5");
  MediaServerCache cache;
  MediaServerInfo cached;
  cached.ip = ip;
  cached.scenes = {SceneOf(2, PLAY_STOP)};
  cache.Store(cached);
  ServerScene given = SceneOf(2, PLAY_PLAYING);
  given.layers.push_back(given.layers[1]);
  given.layers.back().playStatus = PLAY_PAUSE;
  ASSERT_TRUE(cache.MergeCurrentInfo(ip, MediaServerInfo{}, false, given, nullptr));
  EXPECT_EQ(cache.Get(ip)->scenes[0].layers[0].playStatus, PLAY_PLAYING);
  EXPECT_EQ(cache.Get(ip)->scenes[0].layers[1].playStatus, PLAY_PAUSE);
}

std::string AllInfoReply(std::size_t scenes, std::size_t layersEach, std::size_t configs) {
  std::string r = "<zebConsole><cmdRespons cmd=\"GetAllInfo\">";
  for (std::size_t s = 0; s < scenes; ++s) {
    r += "<scene name=\"S" + std::to_string(s) + "\" posId=\"" + std::to_string(s) + "\">";
    for (std::size_t l = 0; l < layersEach; ++l) r += "<layer posId=\"" + std::to_string(l) + "\"/>";
    r += "</scene>";
  }
  for (std::size_t c = 0; c < configs; ++c) r += "<config currentScene=\"S0\"/>";
  return r + "</cmdRespons></zebConsole>";
}

TEST(MediaCacheWork, RepliesBeyondAnyServerAreCutToTheCaps) {
  const QString ip = QStringLiteral("10.0.0.5");
  struct Case {
    std::size_t scenes, layersEach, configs;
    std::size_t keptScenes, keptLayersOfFirst, updates;
  } cases[] = {
      {3, 4, 1, 3, 4, 1},
      {kMaxScenesPerReply + 5, 1, 1, kMaxScenesPerReply, 1, 1},
      {2, kMaxLayersPerScene + 5, 1, 2, kMaxLayersPerScene, 1},
      {kMaxLayersPerReply / 100 + 10, 100, 1, kMaxLayersPerReply / 100 + 10, 100, 1},
      {1, 1, kMaxConfigsPerReply + 30, 1, 1, kMaxConfigsPerReply},
  };
  for (const Case& c : cases) {
    MediaServerCache cache;
    const auto updates = ParseServerReply(AllInfoReply(c.scenes, c.layersEach, c.configs), ip, cache);
    EXPECT_EQ(updates.size(), c.updates);
    const auto r = cache.Get(ip);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->scenes.size(), c.keptScenes);
    EXPECT_EQ(r->scenes[0].layers.size(), c.keptLayersOfFirst);
    std::size_t layers = 0;
    for (const ServerScene& s : r->scenes) layers += s.layers.size();
    EXPECT_LE(layers, kMaxLayersPerReply);
  }
}

TEST(MediaCacheWork, AMessageOfACustomDeviceDoesAtMostSixteenOperations) {
  std::string text = "<Preset_operate/>";
  for (int i = 0; i < 2400; ++i) text += "<LoadPreset>7</LoadPreset><Take/>";
  int calls = 0;
  PresetOperateHandler h;
  h.loadPreset = [&](int) { ++calls; };
  h.take = [&] { ++calls; };
  ParsePresetOperate(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), h);
  EXPECT_EQ(calls, int(kMaxPresetOperations));
}

}  // namespace
}  // namespace zeb
