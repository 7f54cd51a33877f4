// Folder copy and delete (never through symbolic links), byte-size and drive texts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <filesystem>

#include "core/files/folder_utils.h"
#include "tests/support/permission_checks.h"

namespace fs = std::filesystem;

namespace {

// Creates missing parent folders first, so tests can name deep paths directly. A failed ASSERT
// leaves only this helper, and the calling test goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The marker text keeps a file that cannot be opened apart from an empty one.
QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Looks at the link itself, so it also finds a link whose target is gone, which QFileInfo::exists
// reports as missing.
bool IsLink(const QString& path) { return fs::is_symlink(fs::path(path.toStdString())); }

// Each test gets its own temporary folder, removed with the fixture. root ends in a slash, so
// names are simply appended.
class FolderUtils : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp.isValid());
    root = tmp.path() + "/";
    // Files outside the folders the program works on: links point here.
    WriteFile(root + "outside/secret.txt", "keep me");
  }
  // Makes link point at target. Nothing may exist at link yet, or symlink fails.
  void Link(const QString& target, const QString& link) {
    QDir().mkpath(QFileInfo(link).path());
    ASSERT_EQ(symlink(target.toUtf8().constData(), link.toUtf8().constData()), 0);
  }
  QTemporaryDir tmp;
  QString root;
};

// Removing an entry needs write permission on its folder, not on the file. The 0555 folder is thus
// the hard case: DeleteFolder must make it writable before c.ini can go. A process that
// permissions do not bind passes without that step.
TEST_F(FolderUtils, DeleteRemovesTreeWithReadOnlyPartsButNotWhatLinksPointAt) {
  const QString f = root + "proj/";
  WriteFile(f + "a.ini", "a");
  WriteFile(f + "sub/b.ini", "b");
  WriteFile(f + "sub/deeper/c.ini", "c");
  chmod((f + "a.ini").toUtf8().constData(), 0444);
  chmod((f + "sub/deeper").toUtf8().constData(), 0555);  // a read-only folder
  Link(root + "outside", f + "dirlink");
  Link(root + "outside/secret.txt", f + "sub/filelink");

  EXPECT_TRUE(DeleteFolder(f));
  EXPECT_FALSE(QFileInfo::exists(f));
  EXPECT_EQ(ReadFile(root + "outside/secret.txt"), "keep me");
}

// Hidden entries go as well, so the folder itself can go; a hidden link goes,
// what it points at stays.
TEST_F(FolderUtils, DeleteRemovesHiddenEntriesAndSoTheFolder) {
  // No trailing slash here, unlike the test above, so both spellings are covered. A folder with
  // any entry left, hidden or not, cannot be removed, which is why hidden ones must be deleted
  // too.
  const QString f = root + "proj";
  WriteFile(f + "/.keep", "x");
  WriteFile(f + "/.cache/deep/.x", "x");
  WriteFile(f + "/gone.txt", "y");
  Link(root + "outside", f + "/.outside");
  EXPECT_TRUE(DeleteFolder(f));
  EXPECT_FALSE(QFileInfo::exists(f));
  EXPECT_EQ(ReadFile(root + "outside/secret.txt"), "keep me");

  // A missing folder is reported as failure by both calls, 0 from one and false from the other.
  EXPECT_EQ(DeleteFolderContents(root + "missing"), 0);
  EXPECT_FALSE(DeleteFolder(root + "missing"));
}

TEST_F(FolderUtils, DeleteRefusesALinkInPlaceOfTheFolder) {
  Link(root + "outside", root + "fake");
  EXPECT_EQ(DeleteFolderContents(root + "fake"), 0);
  // With a trailing slash the system follows the link, so a link check on the path as given would
  // see an ordinary folder. The slash has to be dropped before checking.
  EXPECT_FALSE(DeleteFolder(root + "fake/"));
  EXPECT_EQ(ReadFile(root + "outside/secret.txt"), "keep me");
}

// Each top-level folder of the source takes the place of the one with the same name in the target.
// Hidden files and links are left out of the copy, whereas deletion does take them.
TEST_F(FolderUtils, CopyCopiesTreeSkipsLinksAndReplacesSubFolders) {
  const QString src = root + "drive/Project/";
  const QString dst = root + "program/Project/";
  WriteFile(src + "p1/p1.prj", "new prj");
  WriteFile(src + "p1/mac/EthMpip.ini", "eth");
  WriteFile(src + "top.ini", "top");
  WriteFile(src + ".hidden", "h");
  // Crafted links on the drive: a folder and a file outside it.
  Link(root + "outside", src + "p1/escape");
  Link(root + "outside/secret.txt", src + "p1/p1link.prj");
  // The target already has p1 with an extra file: it is replaced, not merged.
  WriteFile(dst + "p1/old.ini", "old");
  WriteFile(dst + "p1/p1.prj", "old prj");

  EXPECT_EQ(CopyFolder(src, dst), 1);
  EXPECT_EQ(ReadFile(dst + "p1/p1.prj"), "new prj");
  EXPECT_EQ(ReadFile(dst + "p1/mac/EthMpip.ini"), "eth");
  EXPECT_EQ(ReadFile(dst + "top.ini"), "top");
  EXPECT_FALSE(QFileInfo::exists(dst + "p1/old.ini"));
  EXPECT_FALSE(QFileInfo::exists(dst + ".hidden"));
  // Both checks are needed: exists follows a link and misses a dangling one, while IsLink misses a
  // real copy.
  EXPECT_FALSE(QFileInfo::exists(dst + "p1/escape") || IsLink(dst + "p1/escape"));
  EXPECT_FALSE(QFileInfo::exists(dst + "p1/p1link.prj") || IsLink(dst + "p1/p1link.prj"));
  EXPECT_EQ(ReadFile(root + "outside/secret.txt"), "keep me");

  // A source that does not exist gives 0.
  EXPECT_EQ(CopyFolder(root + "nothing/", dst), 0);
}

// Opening dst/b.ini for writing would follow the link and overwrite secret.txt, and writing into
// dst/cfg would put a.ini into outside. The links themselves must be replaced by a real file and a
// real folder.
TEST_F(FolderUtils, CopyNeverWritesThroughALinkInTheTarget) {
  const QString src = root + "drive/";
  const QString dst = root + "program/";
  WriteFile(src + "cfg/a.ini", "from drive");
  WriteFile(src + "b.ini", "from drive");
  // The target holds links where the copy lands.
  Link(root + "outside", dst + "cfg");
  Link(root + "outside/secret.txt", dst + "b.ini");

  EXPECT_EQ(CopyFolder(src, dst), 1);
  EXPECT_EQ(ReadFile(root + "outside/secret.txt"), "keep me");
  // Together with the last check this shows that cfg has become a real folder: a.ini can be read
  // through it yet is absent from outside.
  EXPECT_FALSE(QFileInfo::exists(root + "outside/a.ini"));
  EXPECT_FALSE(IsLink(dst + "b.ini"));
  EXPECT_EQ(ReadFile(dst + "b.ini"), "from drive");
  EXPECT_EQ(ReadFile(dst + "cfg/a.ini"), "from drive");
}

// An entry that cannot be copied whole leaves what the target held as it was,
// names what was not copied, and leaves nothing half-made behind.
TEST_F(FolderUtils, AFailedCopyKeepsTheOldFolderWhole) {
  // Show exists on both sides with different presets, so keeping, merging and replacing each leave
  // a different set of files.
  WriteFile(root + "to/Show/Show.Prj", "old project");
  WriteFile(root + "to/Show/0200000bff10/Preset-1.prt", "old preset");
  WriteFile(root + "from/Show/Show.Prj", "new project");
  WriteFile(root + "from/Show/0200000bff10/Preset-2.prt", "unreadable");
  WriteFile(root + "from/Tour/Tour.Prj", "tour");
  WriteFile(root + "from/Notes.txt", "notes");
  const QString unreadable = root + "from/Show/0200000bff10/Preset-2.prt";
  ASSERT_EQ(0, ::chmod(QFile::encodeName(unreadable).constData(), 0));
  QStringList failed;
  {
    zeb::test::ScopedPermissionChecks checked;
    // Root can read a file of mode 0, so without binding permissions the copy would succeed and
    // there would be no failure to test.
    if (!checked.Binding()) GTEST_SKIP() << "file permissions cannot be made to bind this process";
    // The result is 1 although an entry failed, so a caller has to look at the list to learn of
    // it.
    EXPECT_EQ(1, CopyFolder(root + "from/", root + "to/", &failed));
  }
  ::chmod(QFile::encodeName(unreadable).constData(), 0644);
  // Names the single source file that could not be read, not the folder Show that was held back
  // because of it.
  EXPECT_EQ(failed, QStringList{unreadable});
  // Show.Prj was readable, but a top-level folder is taken over whole or not at all.
  EXPECT_EQ(ReadFile(root + "to/Show/Show.Prj"), "old project");
  EXPECT_EQ(ReadFile(root + "to/Show/0200000bff10/Preset-1.prt"), "old preset");
  EXPECT_FALSE(QFileInfo::exists(root + "to/Show/0200000bff10/Preset-2.prt"));
  // The entries that could be copied were.
  EXPECT_EQ(ReadFile(root + "to/Tour/Tour.Prj"), "tour");
  EXPECT_EQ(ReadFile(root + "to/Notes.txt"), "notes");
  // Hidden entries are listed too, so a leftover working copy would show up here.
  EXPECT_EQ(QDir(root + "to").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
            (QStringList{"Notes.txt", "Show", "Tour"}));

  // Once every entry copies, the folder is replaced, not merged.
  failed.clear();
  EXPECT_EQ(1, CopyFolder(root + "from/", root + "to/", &failed));
  EXPECT_TRUE(failed.isEmpty());
  EXPECT_EQ(ReadFile(root + "to/Show/Show.Prj"), "new project");
  // Preset-1 is absent from the source, so a merge would have kept it.
  EXPECT_FALSE(QFileInfo::exists(root + "to/Show/0200000bff10/Preset-1.prt"));
  EXPECT_EQ(QDir(root + "to").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
            (QStringList{"Notes.txt", "Show", "Tour"}));
}

TEST_F(FolderUtils, CopyOneFileCreatesMissingFolders) {
  // The first copy names a folder as source and its file arrives under the target folder. The
  // second names a file and gives it a new name. Missing parents are created both times.
  WriteFile(root + "DInfo/Exception.dmp", "dump");
  CopyOneFile(root + "DInfo", root + "usb/a/b/DInfo");
  EXPECT_EQ(ReadFile(root + "usb/a/b/DInfo/Exception.dmp"), "dump");
  CopyOneFile(root + "DInfo/Exception.dmp", root + "usb/x/y.dmp");
  EXPECT_EQ(ReadFile(root + "usb/x/y.dmp"), "dump");
}

TEST(DriveTexts, DriveLetterFromMask) {
  EXPECT_EQ(DriveLetterFromMask(0x10), u'E');
  // 0x18 has bits 3 and 4 set; the lowest one wins, and 'A' + 3 is D.
  EXPECT_EQ(DriveLetterFromMask(0x18), u'D');
  EXPECT_EQ(DriveLetterFromMask(1), u'A');
  // With no usable bit the count runs to 26, and 'A' + 26 is '[', so callers must treat that
  // character as no drive.
  EXPECT_EQ(DriveLetterFromMask(0), u'[');
  EXPECT_EQ(DriveLetterFromMask(1u << 26), u'[');  // only bits 0..25 count
}

TEST(DriveTexts, FormatByteSize) {
  // Kind picks the unit: 0 bytes, 1 K, 2 M, 3 G, in steps of 1024, with commas between thousands.
  // 1024000 + 2048 is 1026048, and divided by 1024 that is 1,002.00 K. Zero is special: it has one
  // decimal, and kind 2 then says K, not M.
  constexpr std::uint64_t G = 1ull << 30, M = 1ull << 20;
  const struct {
    std::uint64_t n;
    int kind;
    const char* text;
  } cases[] = {
      {1234567, 0, "1,234,567 B"},
      {0, 0, "0 B"},
      {999, 0, "999 B"},
      {1000, 0, "1,000 B"},
      {12345678901ull, 0, "12,345,678,901 B"},
      {1536, 1, "1.50 K"},
      {0, 1, "0.0 K"},
      {512, 1, "0.50 K"},
      {1024000 + 2048, 1, "1,002.00 K"},
      {1024000000ull + 1024, 1, "1,000,001.00 K"},
      {0, 2, "0.0 K"},
      {512 * 1024, 2, "0.50 M"},
      {3 * M + 256 * 1024, 2, "3.25 M"},
      {1048576000ull + 5 * M, 2, "1,005.00 M"},
      {3 * G + 512 * M, 3, "3.50 G"},
      {0, 3, "0.0 G"},
      {256 * M, 3, "0.25 G"},
      {20 * G, 3, "20.00 G"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.n, c.kind), QString(c.text)) << c.n << " kind " << c.kind;
}

TEST(DriveTexts, DriveInfoTextsFromTheDriveLayer) {
  QTemporaryDir drives;
  ASSERT_TRUE(QDir(drives.path()).mkpath("USBSTICK"));
  // Each folder in here stands for a drive, and the only one, USBSTICK, is reached as D.
  setenv("ZEB_DRIVES_DIR", drives.path().toUtf8().constData(), 1);

  // The second argument picks the text: 0 name, 1 serial number, 2 file system, 3 type, 4 total
  // size, 5 free space. A drive that is not a letter gives the invalid parameter text.
  EXPECT_EQ(GetDriveInfoText(u'1', 0), QString::fromUtf16(u"驱动器参数无效!"));
  EXPECT_EQ(GetDriveInfoText(u'D', 0), QString::fromUtf16(u"驱动器 D 的名字为:USBSTICK."));
  // Only the fixed start is compared, not the serial number itself.
  EXPECT_TRUE(GetDriveInfoText(u'D', 1).startsWith(QString::fromUtf16(u"驱动器 D 的序列号为:")));
  EXPECT_EQ(GetDriveInfoText(u'D', 2), QString::fromUtf16(u"驱动器 D 的文件系统为:FAT32."));
  EXPECT_EQ(GetDriveInfoText(u'D', 3), "Driver D Of Type:Removable Disk.");
  EXPECT_TRUE(GetDriveInfoText(u'D', 4).endsWith("GB."));
  // 6 is past the last kind and gives an error text even for a drive that exists.
  EXPECT_EQ(GetDriveInfoText(u'D', 6), QString::fromUtf16(u"获取驱动器信息时参数设置错误!"));
  // No such drive.
  EXPECT_EQ(GetDriveInfoText(u'Q', 0), QString::fromUtf16(u"驱动器 Q 的名字为:."));
  // For an absent drive the name text merely has an empty name, while kinds 1 to 5 each give their
  // own failure text.
  EXPECT_EQ(GetDriveInfoText(u'Q', 1), QString::fromUtf16(u"获取驱动器序列号失败!"));
  EXPECT_EQ(GetDriveInfoText(u'Q', 2), QString::fromUtf16(u"获取驱动器文件系统失败!"));
  EXPECT_EQ(GetDriveInfoText(u'Q', 3), QString::fromUtf16(u"获取驱动器类型时参数设置错误!"));
  EXPECT_EQ(GetDriveInfoText(u'Q', 4), QString::fromUtf16(u"获取驱动器总大小失败!"));
  EXPECT_EQ(GetDriveInfoText(u'Q', 5), QString::fromUtf16(u"获取驱动器剩余大小失败!"));
  // The variable belongs to the whole process, so it is removed for later tests. The EXPECT checks
  // above do not stop the test, so a failed one still gets here.
  unsetenv("ZEB_DRIVES_DIR");
}

}  // namespace
