// The IP video board link against the simulated board: the upload's frames
// and chunks, its results, the version query, and a reply split by the network.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/text/ui_texts.h"
#include "machines/video_board_link.h"
#include "machines_fixture.h"
#include "sim/video_board_server.h"
#include "tests/support/special_files.h"

namespace vb = zeb::vboard;
using zeb::sim::VideoBoardServer;

namespace {

// Frames written out by hand.
const char* kStart5000 = "FF 01 00 00 00 00 6D 88 13 00 00 00 00 00 00";
// Bytes 7 to 10 hold the size, low byte first: 88 13 is 0x1388, or 5000. The start and end frames
// differ only in byte 6, 6D against 6F.
const char* kEnd5000 = "FF 01 00 00 00 00 6F 88 13 00 00 00 00 00 00";

// Picks the board's log lines for frames received at this address and strips the prefix, leaving
// the hex text in log order, ready to compare with the frames above.
std::vector<std::string> Received(const VideoBoardServer& s, const std::string& ip) {
  std::vector<std::string> rx;
  for (const std::string& l : s.Log())
    if (l.rfind("vboard " + ip + " rx ", 0) == 0) rx.push_back(l.substr(("vboard " + ip + " rx ").size()));
  return rx;
}

TEST(VideoBoardFrame, LayoutIsMarkReservedOperationLittleEndianValueReserved) {
  // Four different bytes in the value make a wrong byte order show.
  const vb::Frame f = vb::MakeFrame(0x6D, 0x01020304);
  EXPECT_EQ(f, (vb::Frame{0xFF, 0x01, 0, 0, 0, 0, 0x6D, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0}));
  vb::Frame reply{0xFF, 0x01, 0, 0, 9, 9, 0x60, 1};
  EXPECT_TRUE(vb::IsReply(reply, 0x60));
  // A reply may carry anything in bytes 4 and 5, as the nines above show, but a byte 2 that is not
  // zero disqualifies it.
  reply[2] = 1;
  EXPECT_FALSE(vb::IsReply(reply, 0x60));
}

class VideoBoard : public testing::Test {
 protected:
  // Port 0 lets the system pick a free port, so tests must ask the board for it. If the start
  // fails, the test body is not run.
  void SetUp() override { ASSERT_TRUE(board.Start("127.0.0.1", 0)); }
  VideoBoardServer board;
};

TEST_F(VideoBoard, UploadOf5000BytesSendsStartThreeChunksEndAndAcknowledgesSuccess) {
  board.SetUploadResult(1);
  const vb::UploadReport r = vb::RunUpload("127.0.0.1", QByteArray(5000, 'x'), board.Port());
  EXPECT_EQ(r.textId, vb::kUpdateSuccess);
  // The sizes of the sends in order: the 15-byte start frame, 5000 bytes as 2048 + 2048 + 904, the
  // end frame, and the frame that acknowledges the result.
  EXPECT_EQ(r.sends, (std::vector<std::size_t>{15, 2048, 2048, 904, 15, 15}));
  EXPECT_EQ(UiTextEnglish(r.textId), QStringLiteral("Update Success,need Restart Machine"));
  QElapsedTimer t;
  // The upload can return before the board has logged the last frame, so the log is polled for up
  // to 3 seconds.
  t.start();
  while (Received(board, "127.0.0.1").size() < 3 && t.elapsed() < 3000) QTest::qWait(10);
  const auto rx = Received(board, "127.0.0.1");
  ASSERT_EQ(rx.size(), 3u);
  EXPECT_EQ(rx[0], kStart5000);
  EXPECT_EQ(rx[1], kEnd5000);
  EXPECT_EQ(rx[2], "FF 01 00 00 00 00 62 88 13 00 00 00 00 00 00");
  // Counts file bytes only; the three 15-byte frames are not part of it.
  EXPECT_EQ(board.LastUploadBytes(), 5000u);
}

TEST_F(VideoBoard, RefusedUploadAndUnreachableBoardGiveTheirTexts) {
  board.SetUploadResult(0);
  EXPECT_EQ(vb::RunUpload("127.0.0.1", QByteArray(10, 'x'), board.Port()).textId, vb::kFilesizeFailed);
  // Read while the board still listens, so the calls after the stop go to the port it has just
  // left.
  const std::uint16_t port = board.Port();
  board.Stop();
  EXPECT_EQ(vb::RunUpload("127.0.0.1", QByteArray(10, 'x'), port).textId, vb::kCannotConnect);
  EXPECT_FALSE(vb::RunVersionQuery("127.0.0.1", port).has_value());
}

TEST_F(VideoBoard, VersionReplyCountsAlsoWhenSplitInTwoSegments) {
  board.SetVersion(0x1A, 0x05);
  for (bool split : {false, true}) {
    board.SetSplitReplies(split);
    // Both version bytes are shown in hexadecimal without a leading zero: 0x1A and 0x05 give 1A.5.
    EXPECT_EQ(vb::RunVersionQuery("127.0.0.1", board.Port()).value_or("none"), QStringLiteral("1A.5")) << split;
  }
  board.SetUploadResult(1);
  // An empty file is a valid upload. The split setting is still on here from the loop's last turn.
  EXPECT_EQ(vb::RunUpload("127.0.0.1", QByteArray(0, 'x'), board.Port()).textId, vb::kUpdateSuccess);
}

// Runs StartFileUpload and waits (bounded) for its result; -1 when none came.
int UploadFile(const QString& path, std::uint16_t port, bool* started, vb::UploadReport* report = nullptr) {
  machines_test::EnsureApp();
  // Lives only as long as the locals the callback writes to. A result that comes after the wait
  // has ended finds no receiver and is dropped.
  QObject receiver;
  int text = -1;
  *started = vb::StartFileUpload(&receiver, "127.0.0.1", path, [&](const vb::UploadReport& r) {
    text = r.textId;
    if (report) *report = r;
  }, port);
  // The wait is skipped when nothing was started, so a refused file gives -1 at once.
  QElapsedTimer t;
  t.start();
  while (*started && text < 0 && t.elapsed() < 10000) QTest::qWait(10);
  return text;
}

TEST_F(VideoBoard, AnUpdateFileIsStreamedFromTheDriveInBlocks) {
  QTemporaryDir dir;
  const QString path = dir.filePath("vb_venc.tar.gz");
  QByteArray bytes(5000, '\0');
  // The cast keeps the low eight bits: byte 37 is 259 - 256 = 3.
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  // Closing flushes the file, so the upload finds all 5000 bytes on the drive.
  f.close();
  board.SetUploadResult(1);
  bool started = false;
  vb::UploadReport r;
  EXPECT_EQ(UploadFile(path, board.Port(), &started, &r), vb::kUpdateSuccess);
  EXPECT_TRUE(started);
  EXPECT_EQ(r.sends, (std::vector<std::size_t>{15, 2048, 2048, 904, 15, 15}));
  EXPECT_EQ(board.LastUploadBytes(), 5000u);
  const auto rx = Received(board, "127.0.0.1");
  // Two frames are enough here, because the acknowledgement may not be logged yet and this test
  // does not wait for it.
  ASSERT_GE(rx.size(), 2u);
  EXPECT_EQ(rx[0], kStart5000);
  EXPECT_EQ(rx[1], kEnd5000);
}

TEST_F(VideoBoard, FilesThatCannotBeABoardImageAreRefusedBeforeAnyConnection) {
  QTemporaryDir dir;
  // Sparse files: they take no room on the disk.
  const auto sparse = [&](const char* name, qint64 size) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(size)) << name;
    return path;
  };
  // Refusal has two forms. A file of the wrong size starts and reports the size failure; a path
  // that is no regular file does not start, so no result comes. The first size, 4294967306, would
  // become 10 if cut to 32 bits.
  const struct {
    const char* what;
    QString path;
    bool started;
    int text;
  } cases[] = {
      {"beyond what the start frame's 32-bit size carries", sparse("wraps.tar.gz", (qint64(1) << 32) + 10), true,
       vb::kFilesizeFailed},
      {"beyond the bound of an update file", sparse("big.tar.gz", vb::kMaxUploadBytes + 1), true, vb::kFilesizeFailed},
      {"a folder", dir.path(), false, -1},
      {"a pipe", [&] {
         const QString p = dir.filePath("fifo.tar.gz");
         EXPECT_TRUE(zeb::test::MakeSpecialFile(p, zeb::test::SpecialFile::fifo));
         return p;
       }(), false, -1},
      {"a link to an endless device", [&] {
         const QString p = dir.filePath("zero.tar.gz");
         EXPECT_TRUE(zeb::test::MakeSpecialFile(p, zeb::test::SpecialFile::zeroLink));
         return p;
       }(), false, -1},
      {"no file", dir.filePath("missing.tar.gz"), false, -1},
  };
  // The board would accept an upload, so a file that got through would show up as a success.
  board.SetUploadResult(1);
  for (const auto& c : cases) {
    bool started = false;
    EXPECT_EQ(UploadFile(c.path, board.Port(), &started), c.text) << c.what;
    EXPECT_EQ(started, c.started) << c.what;
  }
  // Gives a late connection time to appear before the log is checked for being empty.
  QTest::qWait(100);
  EXPECT_TRUE(Received(board, "127.0.0.1").empty());
  EXPECT_EQ(board.LastUploadBytes(), 0u);
}

TEST_F(VideoBoard, ResultReachesTheReceiverOnItsThreadAndNotWhenItIsGone) {
  machines_test::EnsureApp();
  board.SetVersion(2, 0x10);
  QString got;
  // On the heap, so that the test can delete it while a query is under way.
  auto* receiver = new QObject;
  vb::StartVersionQuery(receiver, "127.0.0.1", [&](const QString& t) { got = t; }, board.Port());
  QElapsedTimer t;
  t.start();
  while (got.isEmpty() && t.elapsed() < 5000) QTest::qWait(10);
  EXPECT_EQ(got, QStringLiteral("2.10"));

  got.clear();
  vb::StartVersionQuery(receiver, "127.0.0.1", [&](const QString& t) { got = t; }, board.Port());
  // Deleted straight after the start, before the event loop turns again, so the result has nobody
  // to go to. The wait that follows gives it time to arrive wrongly.
  delete receiver;
  QTest::qWait(500);
  EXPECT_TRUE(got.isEmpty());
}

}  // namespace
