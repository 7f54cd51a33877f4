// The IP video board link against the simulated board: the upload's frames
// and chunks, its results, the version query, and a reply split by the network.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "core/text/ui_texts.h"
#include "machines/video_board_link.h"
#include "machines_fixture.h"
#include "sim/video_board_server.h"

namespace vb = zeb::vboard;
using zeb::sim::VideoBoardServer;

namespace {

// Frames written out by hand.
const char* kStart5000 = "FF 01 00 00 00 00 6D 88 13 00 00 00 00 00 00";
const char* kEnd5000 = "FF 01 00 00 00 00 6F 88 13 00 00 00 00 00 00";

std::vector<std::string> Received(const VideoBoardServer& s, const std::string& ip) {
  std::vector<std::string> rx;
  for (const std::string& l : s.Log())
    if (l.rfind("vboard " + ip + " rx ", 0) == 0) rx.push_back(l.substr(("vboard " + ip + " rx ").size()));
  return rx;
}

TEST(VideoBoardFrame, LayoutIsMarkReservedOperationLittleEndianValueReserved) {
  const vb::Frame f = vb::MakeFrame(0x6D, 0x01020304);
  EXPECT_EQ(f, (vb::Frame{0xFF, 0x01, 0, 0, 0, 0, 0x6D, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0}));
  vb::Frame reply{0xFF, 0x01, 0, 0, 9, 9, 0x60, 1};
  EXPECT_TRUE(vb::IsReply(reply, 0x60));
  reply[2] = 1;
  EXPECT_FALSE(vb::IsReply(reply, 0x60));
}

class VideoBoard : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(board.Start("127.0.0.1", 0)); }
  VideoBoardServer board;
};

TEST_F(VideoBoard, UploadOf5000BytesSendsStartThreeChunksEndAndAcknowledgesSuccess) {
  board.SetUploadResult(1);
  const vb::UploadReport r = vb::RunUpload("127.0.0.1", QByteArray(5000, 'x'), board.Port());
  EXPECT_EQ(r.textId, vb::kUpdateSuccess);
  EXPECT_EQ(r.sends, (std::vector<std::size_t>{15, 2048, 2048, 904, 15, 15}));
  EXPECT_EQ(UiTextEnglish(r.textId), QStringLiteral("Update Success,need Restart Machine"));
  QElapsedTimer t;
  t.start();
  while (Received(board, "127.0.0.1").size() < 3 && t.elapsed() < 3000) QTest::qWait(10);
  const auto rx = Received(board, "127.0.0.1");
  ASSERT_EQ(rx.size(), 3u);
  EXPECT_EQ(rx[0], kStart5000);
  EXPECT_EQ(rx[1], kEnd5000);
  EXPECT_EQ(rx[2], "FF 01 00 00 00 00 62 88 13 00 00 00 00 00 00");
  EXPECT_EQ(board.LastUploadBytes(), 5000u);
}

TEST_F(VideoBoard, RefusedUploadAndUnreachableBoardGiveTheirTexts) {
  board.SetUploadResult(0);
  EXPECT_EQ(vb::RunUpload("127.0.0.1", QByteArray(10, 'x'), board.Port()).textId, vb::kFilesizeFailed);
  const std::uint16_t port = board.Port();
  board.Stop();
  EXPECT_EQ(vb::RunUpload("127.0.0.1", QByteArray(10, 'x'), port).textId, vb::kCannotConnect);
  EXPECT_FALSE(vb::RunVersionQuery("127.0.0.1", port).has_value());
}

TEST_F(VideoBoard, VersionReplyCountsAlsoWhenSplitInTwoSegments) {
  board.SetVersion(0x1A, 0x05);
  for (bool split : {false, true}) {
    board.SetSplitReplies(split);
    EXPECT_EQ(vb::RunVersionQuery("127.0.0.1", board.Port()).value_or("none"), QStringLiteral("1A.5")) << split;
  }
  board.SetUploadResult(1);
  EXPECT_EQ(vb::RunUpload("127.0.0.1", QByteArray(0, 'x'), board.Port()).textId, vb::kUpdateSuccess);
}

TEST_F(VideoBoard, ResultReachesTheReceiverOnItsThreadAndNotWhenItIsGone) {
  machines_test::EnsureApp();
  board.SetVersion(2, 0x10);
  QString got;
  auto* receiver = new QObject;
  vb::StartVersionQuery(receiver, "127.0.0.1", [&](const QString& t) { got = t; }, board.Port());
  QElapsedTimer t;
  t.start();
  while (got.isEmpty() && t.elapsed() < 5000) QTest::qWait(10);
  EXPECT_EQ(got, QStringLiteral("2.10"));

  got.clear();
  vb::StartVersionQuery(receiver, "127.0.0.1", [&](const QString& t) { got = t; }, board.Port());
  delete receiver;
  QTest::qWait(500);
  EXPECT_TRUE(got.isEmpty());
}

}  // namespace
