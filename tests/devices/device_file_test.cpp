// Device configuration files: the exact text written, the round trip, files a
// user hands in (bad values held to their fields), UTF-16LE files, a save that
// cannot complete; and what a command's data becomes on the wire.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <climits>
#include <string>
#include <vector>

#include "core/files/ini.h"
#include "core/files/stdio_file_ex.h"
#include "devices/device_commands.h"
#include "devices/protocol/device_file.h"
#include "devices/protocol/media_frames.h"
#include "tests/devices/device_bytes_to.h"

namespace zeb {
namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

CommandCellSlots NoCells() {
  CommandCellSlots s;
  s.fill(-1);
  return s;
}

DeviceRecord Device(const char* ip, const char* name, int type, int protocol, int port) {
  DeviceRecord r;
  r.active = true;
  SetDeviceIpText(r.ip, QString::fromLatin1(ip));
  SetDeviceIpText(r.localIp, QStringLiteral("127.0.0.1"));
  r.name = QString::fromUtf8(name);
  r.type = type;
  r.protocol = protocol;
  r.port = port;
  r.localPort = 0;
  return r;
}

// Every record of b as a's, read back.
void ExpectSameTable(const DeviceTable& a_, const DeviceTable& b_) {
  for (int n = 0; n < kDeviceCount; ++n) {
    const DeviceRecord& a = a_[std::size_t(n)];
    const DeviceRecord& b = b_[std::size_t(n)];
    SCOPED_TRACE(n);
    ASSERT_EQ(a.active, b.active);
    EXPECT_FALSE(b.connected);
    if (!a.active) {
      EXPECT_TRUE(b.commands.empty());
      continue;
    }
    EXPECT_STREQ(a.ip, b.ip);
    EXPECT_STREQ(a.localIp, b.localIp);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.protocol, b.protocol);
    EXPECT_EQ(a.port, b.port);
    EXPECT_EQ(a.localPort, b.localPort);
    ASSERT_EQ(a.commands.size(), b.commands.size());
    for (const auto& [i, c] : a.commands) {
      ASSERT_TRUE(b.commands.count(i)) << i;
      const DeviceCommand& d = b.commands.at(i);
      EXPECT_EQ(c.data, d.data);
      EXPECT_EQ(c.name, d.name);
      EXPECT_EQ(c.dataType, d.dataType);
      EXPECT_EQ(c.flags, d.flags);
      EXPECT_FLOAT_EQ(c.delay, d.delay);
      EXPECT_EQ(c.preset, d.preset);
    }
  }
}

struct DeviceFileTest : ::testing::Test {
  QTemporaryDir dir;
  QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(DeviceFileTest, WritesTheKeysInOrderAndReadsThemBack) {
  DeviceTable t{};
  t[0] = Device("127.0.0.2", "Deck=A", DEVICE_CUSTOM, DEVICE_UDP, 18813);
  DeviceCommand late{QStringLiteral("01 FF 07"), QStringLiteral("Go"), DATA_HEX, 1, 2.5f, 1};
  DeviceCommand early{QStringLiteral("ab"), QStringLiteral("Txt"), DATA_TEXT, 3, 0.5f, 12};
  t[0].commands.emplace(40, late);  // added first, written second
  t[0].commands.emplace(3, early);
  t[2] = Device("10.0.0.9", "Srv", DEVICE_MEDIA_SERVER, DEVICE_TCP, 9000);
  t[2].commands.emplace(3, DeviceCommand{QStringLiteral("x"), QStringLiteral("Shared"), DATA_TEXT, 0, 0.0f, 1});
  CommandCellSlots cellSlots = NoCells();
  cellSlots[3] = 5;
  cellSlots[40] = 0;

  const QString path = Path("cfgA.ini");
  ASSERT_TRUE(SaveDeviceFile(path, t, cellSlots));

  std::string want =
      "[DEVICE0]\r\nDEVICEACTIVE=1\r\nDEVICEIP=127.0.0.2\r\nDEVICENAME=Deck=A\r\nDEVICEPORT=18813\r\n"
      "DEVICETYPE=1\r\nDEVICELOCALIP=127.0.0.1\r\nDEVICELOCALPORT=0\r\nDEVICEPROTOCOL=1\r\nDEVICECOMMANDNUM=2\r\n"
      "DEVICECOMMANDID0=3\r\nDEVICECOMMAND0=ab\r\nDEVICECOMMANDNAME0=Txt\r\nDEVICECOMMANDDATATYPE0=0\r\n"
      "EXDEVICECOMMANDDATA0=3\r\nEXDEVICECOMMANDDATADELAYTIME0=0.500000\r\nEXDEVICELOADPRESET0=12\r\n"
      "DEVICECOMMANDID1=40\r\nDEVICECOMMAND1=01 FF 07\r\nDEVICECOMMANDNAME1=Go\r\nDEVICECOMMANDDATATYPE1=1\r\n"
      "EXDEVICECOMMANDDATA1=1\r\nEXDEVICECOMMANDDATADELAYTIME1=2.500000\r\nEXDEVICELOADPRESET1=1\r\n"
      "[DEVICE1]\r\nDEVICEACTIVE=0\r\n"
      "[DEVICE2]\r\nDEVICEACTIVE=1\r\nDEVICEIP=10.0.0.9\r\nDEVICENAME=Srv\r\nDEVICEPORT=9000\r\n"
      "DEVICETYPE=0\r\nDEVICELOCALIP=127.0.0.1\r\nDEVICELOCALPORT=0\r\nDEVICEPROTOCOL=0\r\nDEVICECOMMANDNUM=1\r\n"
      "DEVICECOMMANDID0=3\r\nDEVICECOMMAND0=x\r\nDEVICECOMMANDNAME0=Shared\r\nDEVICECOMMANDDATATYPE0=0\r\n"
      "EXDEVICECOMMANDDATA0=0\r\nEXDEVICECOMMANDDATADELAYTIME0=0.000000\r\nEXDEVICELOADPRESET0=1\r\n";
  for (int n = 3; n < 24; ++n) want += "[DEVICE" + std::to_string(n) + "]\r\nDEVICEACTIVE=0\r\n";
  want += "[DEVICECMD3]\r\nDEVICECMDPOSID=5\r\n[DEVICECMD40]\r\nDEVICECMDPOSID=0\r\n";
  EXPECT_EQ(ReadAll(path).toStdString(), want);

  DeviceTable back{};
  back[5].active = true;  // replaced by the file's free slot
  back[5].commands.emplace(7, DeviceCommand{});
  CommandCellSlots backCells = NoCells();
  ASSERT_TRUE(LoadDeviceFile(path, back, backCells));
  ExpectSameTable(t, back);
  EXPECT_EQ(backCells, cellSlots);
}

TEST_F(DeviceFileTest, HandMadeFilesAreHeldToTheFields) {
  struct Case {
    const char* what;
    const char* body;  // the DEVICE0 section after DEVICEACTIVE=1
    const char* ip;
    int type, protocol, port;
    std::vector<int> commandIds;
    int preset;
    float delay;
  } cases[] = {
      {"an IP text longer than 15 characters is cut",
       "DEVICEIP=1234567890.1234567890\r\nDEVICETYPE=1\r\nDEVICEPROTOCOL=1\r\n", "1234567890.1234", 1, 1, 777, {}, 0,
       0},
      {"type and protocol are held to 0/1", "DEVICEIP=1.2.3.4\r\nDEVICETYPE=7\r\nDEVICEPROTOCOL=-3\r\n", "1.2.3.4", 1,
       0, 777, {}, 0, 0},
      {"command indexes outside 0..159 are skipped",
       "DEVICEIP=1.2.3.4\r\nDEVICECOMMANDNUM=3\r\nDEVICECOMMANDID0=160\r\nDEVICECOMMANDID1=-1\r\n"
       "DEVICECOMMANDID2=159\r\nEXDEVICELOADPRESET2=900\r\nEXDEVICECOMMANDDATADELAYTIME2=nan\r\n",
       "1.2.3.4", 0, 0, 777, {159}, 300, 0},
      {"a command count beyond what the file holds reads at most 160",
       "DEVICEIP=1.2.3.4\r\nDEVICECOMMANDNUM=99999999\r\nDEVICECOMMANDID0=4\r\nEXDEVICELOADPRESET0=0\r\n"
       "EXDEVICECOMMANDDATADELAYTIME0=99.5\r\n",
       "1.2.3.4", 0, 0, 777, {4}, 1, 10},
      {"the port is read as the C library reads it", "DEVICEIP=1.2.3.4\r\nDEVICEPORT= +99999x\r\n", "1.2.3.4", 0, 0,
       99999, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = Path("bad.ini");
    WriteAll(path, QByteArray("[DEVICE0]\r\nDEVICEACTIVE=1\r\n") + c.body);
    DeviceTable t{};
    t[0].port = 777;  // a missing port keeps the record's
    CommandCellSlots cellSlots = NoCells();
    ASSERT_TRUE(LoadDeviceFile(path, t, cellSlots));
    EXPECT_STREQ(t[0].ip, c.ip);
    EXPECT_EQ(t[0].type, c.type);
    EXPECT_EQ(t[0].protocol, c.protocol);
    EXPECT_EQ(t[0].port, c.port);
    std::vector<int> ids;
    for (const auto& [i, cmd] : t[0].commands) {
      ids.push_back(i);
      EXPECT_EQ(cmd.preset, c.preset);
      EXPECT_FLOAT_EQ(cmd.delay, c.delay);
    }
    EXPECT_EQ(ids, c.commandIds);
    for (int j = 0; j < kCommandCellCount; ++j)
      EXPECT_EQ(cellSlots[std::size_t(j)] >= 0, t[0].commands.count(j) == 1) << j;
  }
}

TEST_F(DeviceFileTest, ReadsUtf16AndAnEmptyConfiguration) {
  const QString path = Path("u16.ini");
  const QString text = QStringLiteral("[DEVICE1]\r\nDEVICEACTIVE=1\r\nDEVICEIP=10.1.1.1\r\nDEVICENAME=Bühne\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  WriteAll(path, bytes);
  DeviceTable t{};
  t[0].active = true;
  CommandCellSlots cellSlots = NoCells();
  ASSERT_TRUE(LoadDeviceFile(path, t, cellSlots));
  EXPECT_FALSE(t[0].active);
  ASSERT_TRUE(t[1].active);
  EXPECT_STREQ(t[1].ip, "10.1.1.1");
  EXPECT_EQ(t[1].name, QStringLiteral("Bühne"));

  WriteAll(path, QByteArray("\xFF\xFE", 2));
  ASSERT_TRUE(LoadDeviceFile(path, t, cellSlots));
  for (const DeviceRecord& r : t) EXPECT_FALSE(r.active);
}

TEST_F(DeviceFileTest, AFileThatCannotBeReadOrWrittenChangesNothing) {
  DeviceTable t{};
  t[0] = Device("1.2.3.4", "Keep", DEVICE_CUSTOM, DEVICE_UDP, 5);
  CommandCellSlots cellSlots = NoCells();
  EXPECT_FALSE(LoadDeviceFile(Path("missing.ini"), t, cellSlots));
  EXPECT_TRUE(t[0].active);

  // A save that cannot write reports it and leaves nothing behind.
  EXPECT_FALSE(SaveDeviceFile(Path("nowhere/cfg.ini"), t, cellSlots));
  const QString asFolder = Path("folder.ini");
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.ini")));
  EXPECT_FALSE(SaveDeviceFile(asFolder, t, cellSlots));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// Data with line breaks (a multi-line TEXT command, HEX or DEC data laid out
// over lines) comes back byte for byte; data without them is written as it
// always was, a backslash included. The keys after an escaped command still
// read as theirs.
TEST_F(DeviceFileTest, CommandDataSurvivesSaveAndLoadByteForByte) {
  const std::vector<std::pair<QString, int>> data = {
      {QStringLiteral("LIGHT ON\r\nDIM 50"), DATA_TEXT},
      {QStringLiteral("cr\ronly"), DATA_TEXT},
      {QStringLiteral("lf\nonly"), DATA_TEXT},
      {QStringLiteral("\r\n\r\n"), DATA_TEXT},
      {QStringLiteral("tab\there = ; [DEVICE1]"), DATA_TEXT},
      {QStringLiteral("x\r\n[DEVICE3]\r\nDEVICEACTIVE=1"), DATA_TEXT},  // no section from the data
      {QStringLiteral("C:\\root\\n"), DATA_TEXT},                         // a backslash, no line break
      {QStringLiteral("C:\\root\r\n\\n\\\\"), DATA_TEXT},
      {QString::fromUtf16(u"zero\0after", 10), DATA_TEXT},
      {QStringLiteral("41 0D\r\n0A\t42 = ; ["), DATA_HEX},
      {QStringLiteral("65\r66\n67 ;[="), DATA_DEC},
  };
  DeviceTable t{};
  t[0] = Device("127.0.0.2", "Lights", DEVICE_CUSTOM, DEVICE_UDP, 18813);
  for (std::size_t i = 0; i < data.size(); ++i)
    t[0].commands.emplace(int(i), DeviceCommand{data[i].first, QStringLiteral("N%1").arg(i), data[i].second, 1,
                                                0.5f, int(i) + 1});
  const QString path = Path("lines.ini");
  ASSERT_TRUE(SaveDeviceFile(path, t, NoCells()));
  const QByteArray text = ReadAll(path);
  // A reader of the plain form takes the data up to its first line break.
  EXPECT_TRUE(text.contains("DEVICECOMMAND0=LIGHT ON\r\nDEVICECOMMANDLINES0=LIGHT ON\\r\\nDIM 50\r\n"));
  EXPECT_TRUE(text.contains("DEVICECOMMAND4=tab\there = ; [DEVICE1]\r\nDEVICECOMMANDNAME4=N4\r\n"));
  EXPECT_TRUE(text.contains("DEVICECOMMAND6=C:\\root\\n\r\nDEVICECOMMANDNAME6=N6\r\n"));
  EXPECT_EQ(text.count("\n"), text.count("\r\n")) << "every line ends CR LF";

  DeviceTable back{};
  CommandCellSlots cells = NoCells();
  ASSERT_TRUE(LoadDeviceFile(path, back, cells));
  EXPECT_FALSE(back[3].active);
  ASSERT_EQ(back[0].commands.size(), data.size());
  for (std::size_t i = 0; i < data.size(); ++i) {
    const DeviceCommand& c = back[0].commands.at(int(i));
    EXPECT_EQ(c.data, data[i].first) << i;
    EXPECT_EQ(c.name, QStringLiteral("N%1").arg(i));
    EXPECT_EQ(c.dataType, data[i].second);
    EXPECT_EQ(c.preset, int(i) + 1);
  }
  EXPECT_EQ(UnescapeCommandLines(QStringLiteral("a\\tb\\")), QStringLiteral("a\\tb\\")) << "other escapes stand";
}

// A cell's place on its page is 0..31: 31 is taken, 32 (and anything else
// outside) is refused and the cell keeps the place its index gives.
TEST_F(DeviceFileTest, ACellPlaceOutsideThePageIsRefused) {
  struct Case {
    const char* posId;
    int slot;
  } cases[] = {{"31", 31}, {"32", 40 % 32}, {"0", 0}, {"-1", 40 % 32}, {"99999999999", 40 % 32}};
  for (const Case& c : cases) {
    const QString path = Path("cells.ini");
    WriteAll(path, QByteArray("[DEVICE0]\r\nDEVICEACTIVE=1\r\nDEVICEIP=1.2.3.4\r\nDEVICECOMMANDNUM=1\r\n"
                              "DEVICECOMMANDID0=40\r\n[DEVICECMD40]\r\nDEVICECMDPOSID=") +
                       c.posId + "\r\n");
    DeviceTable t{};
    CommandCellSlots cells = NoCells();
    ASSERT_TRUE(LoadDeviceFile(path, t, cells));
    EXPECT_EQ(cells[40], c.slot) << c.posId;
  }
}

// The lookups find what a scan of the file line by line finds, in files that
// are not in the writer's order: sections and keys out of order, a section
// twice, keys before the first section, missing keys, a header without ']'.
TEST_F(DeviceFileTest, LookupsFindWhatALineByLineScanFinds) {
  auto utf16 = [](const QString& text) {
    QByteArray b("\xFF\xFE", 2);
    b.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return b;
  };
  const QByteArray files[] = {
      "K=before\r\n[S]\r\nA=1\r\nB=2\r\n[T]\r\nA=3\r\n[S]\r\nA=4\r\nK=5\r\n",
      "[T]\r\nB=1\r\n[S\r\nA=2\r\n[]\r\nA=3\r\n=4\r\nnoequals\r\n[S]\r\nB=5\r\nA=6\r\n",
      "A=0\r\nB=0\r\n[T]\r\nK=1\r\n",
      utf16(QStringLiteral("A=0\r\n[S]\nA=x\nB=y\r\n[T]\r\nA=z")),
  };
  const std::pair<const char*, const char*> asks[] = {
      {"S", "B"}, {"S", "A"}, {"S", "A"}, {"T", "A"}, {"S", "K"}, {"", "A"}, {"T", "K"}, {"S", "A"}, {"T", "B"},
      {"S", "B"}, {"", ""}, {"S", "Z"}, {"", "K"}, {"S", "A"}, {"", "A"}, {"T", "B"}, {"S", "B"}, {"S", "A"}};
  for (const QByteArray& body : files) {
    const QString path = Path("scan.ini");
    WriteAll(path, body);
    CStdioFileEx scan;
    ASSERT_TRUE(scan.Open(path, CStdioFileEx::modeRead | CStdioFileEx::typeText));
    QString scanSection;
    DeviceFileLoadWork work;
    DeviceFileLines lines(work);
    ASSERT_TRUE(lines.Load(path));
    for (const auto& [section, key] : asks) {
      QString want = QStringLiteral("?"), got = QStringLiteral("?");
      const bool found = StreamIniLookup(QString::fromLatin1(section), QString::fromLatin1(key), want, scanSection, &scan);
      EXPECT_EQ(lines.Lookup(QString::fromLatin1(section), QString::fromLatin1(key), got), found)
          << body.toStdString() << " [" << section << "] " << key;
      EXPECT_EQ(got, want) << body.toStdString() << " [" << section << "] " << key;
    }
  }
}

// A file is read once, and the lookups of a load grow with the file, not with
// the file times the keys: a file of 4n commands whose keys all stand away
// from where the scan is costs about four times one of n. A file beyond the
// bound is refused before it is read.
TEST_F(DeviceFileTest, ALoadIsLinearInTheFileAndBounded) {
  // Devices written last to first, and each command's keys in reverse, so that
  // no key is on the line after the previous one.
  auto write = [&](const QString& path, int commandsPerDevice) {
    QByteArray f;
    for (int n = kDeviceCount - 1; n >= 0; --n) {
      f += "[DEVICE" + QByteArray::number(n) + "]\r\n";
      for (int k = commandsPerDevice - 1; k >= 0; --k) {
        const QByteArray K = QByteArray::number(k);
        f += "EXDEVICELOADPRESET" + K + "=2\r\nEXDEVICECOMMANDDATADELAYTIME" + K + "=0.5\r\nEXDEVICECOMMANDDATA" + K +
             "=1\r\nDEVICECOMMANDDATATYPE" + K + "=0\r\nDEVICECOMMANDNAME" + K + "=Cmd\r\nDEVICECOMMAND" + K +
             "=LIGHT ON\r\nDEVICECOMMANDID" + K + "=" + QByteArray::number(k) + "\r\n";
      }
      f += "DEVICECOMMANDNUM=" + QByteArray::number(commandsPerDevice) +
           "\r\nDEVICEPROTOCOL=1\r\nDEVICETYPE=1\r\nDEVICEIP=10.0.0." + QByteArray::number(n + 1) +
           "\r\nDEVICEACTIVE=1\r\n";
    }
    WriteAll(path, f);
    return qint64(f.size());
  };
  const QString small = Path("small.ini"), large = Path("large.ini");
  const qint64 smallSize = write(small, 10), largeSize = write(large, 40);
  DeviceFileLoadWork w1, w4;
  DeviceTable t{};
  CommandCellSlots cells = NoCells();
  ASSERT_TRUE(LoadDeviceFile(small, t, cells, &w1));
  ASSERT_TRUE(LoadDeviceFile(large, t, cells, &w4));
  EXPECT_EQ(t[23].commands.size(), 40u);
  EXPECT_STREQ(t[23].ip, "10.0.0.24");
  EXPECT_EQ(t[0].commands.at(39).name, QStringLiteral("Cmd"));
  EXPECT_EQ(w1.bytesRead, smallSize);
  EXPECT_EQ(w4.bytesRead, largeSize);
  EXPECT_GT(w1.linesExamined, 0);
  EXPECT_LE(w4.linesExamined, 5 * w1.linesExamined) << w1.linesExamined << " lines for n, " << w4.linesExamined << " for 4n";

  const QString huge = Path("huge.ini");
  WriteAll(huge, QByteArray("[DEVICE0]\r\nDEVICEACTIVE=1\r\n"));
  ASSERT_TRUE(QFile::resize(huge, kDeviceFileBound + 1));  // sparse
  DeviceFileLoadWork refused;
  t[0].name = QStringLiteral("Kept");
  EXPECT_FALSE(LoadDeviceFile(huge, t, cells, &refused));
  EXPECT_EQ(refused.bytesRead, 0);
  EXPECT_EQ(t[0].name, QStringLiteral("Kept"));
}

// ---- the bound, kept by the writer and the reader -----------------------------

// The same text as a UTF-16LE file with its byte-order mark, as a user's
// file may come.
QByteArray AsUtf16(const QByteArray& utf8) {
  const QString text = QString::fromUtf8(utf8);
  QByteArray out("\xFF\xFE", 2);
  out.reserve(2 + 2 * text.size());
  for (QChar c : text) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

// A name at the editors' limit: characters of three UTF-8 bytes and one
// surrogate pair (four bytes).
QString LongestName(int limit) {
  QString name(limit - 2, QChar(0x4E2D));
  name += QString::fromUtf16(u"\U0001F600");
  return name;
}

// Command data as large as the command editor takes with this name: lines of
// characters of three UTF-8 bytes (each written twice, once before the first
// break and once escaped) and backslashes (written three times).
QString DataAtTheLimit(const QString& name) {
  const QString piece = QString::fromUtf16(u"\u4E2D\u6587\\\r\n");
  QString data;
  while (true) {
    const QString next = data + piece[data.size() % piece.size()];
    if (CommandFileBytes(next, name) > kCommandFileBytes) return data;
    data = next;
  }
}

// The largest table the editors can make: 24 devices with names and number
// fields at their longest, 160 commands each at the command limit, every cell
// placed. The program writes it within the bound and reads it back equal,
// from its own file and from the same text in UTF-16LE.
TEST_F(DeviceFileTest, AFullTableAtTheEditorsLimitsComesBackEqual) {
  const QString commandName = LongestName(kCommandNameLimit);
  const QString data = DataAtTheLimit(commandName);
  ASSERT_TRUE(data.contains(QLatin1Char('\n')));
  DeviceTable t{};
  for (int n = 0; n < kDeviceCount; ++n) {
    DeviceRecord& r = t[std::size_t(n)];
    r = Device("255.255.255.255", "", DEVICE_CUSTOM, DEVICE_UDP, INT32_MIN);
    SetDeviceIpText(r.localIp, QStringLiteral("255.255.255.255"));
    r.localPort = INT32_MIN;
    r.name = LongestName(kDeviceNameLimit);
    for (int i = 0; i < kCommandCellCount; ++i)
      r.commands.emplace(i, DeviceCommand{data, commandName, DATA_DEC, 3, 10.0f, 300});
  }
  CommandCellSlots cells;
  cells.fill(kCellsPerPage - 1);

  const std::int64_t bytes = DeviceFileBytes(t, cells);
  EXPECT_LE(bytes, kDeviceFileBound);
  EXPECT_GT(bytes, kDeviceFileBound * 9 / 10) << "the table fills the bound";
  const QString path = Path("full.ini");
  ASSERT_EQ(WriteDeviceFile(path, t, cells), DeviceFileResult::done);
  const QByteArray written = ReadAll(path);
  EXPECT_EQ(written.size(), bytes) << "the writer's count is what it writes";

  DeviceTable back{};
  CommandCellSlots backCells = NoCells();
  ASSERT_EQ(ReadDeviceFile(path, back, backCells), DeviceFileResult::done);
  ExpectSameTable(t, back);
  EXPECT_EQ(backCells, cells);

  const QString wide = Path("wide.ini");
  WriteAll(wide, AsUtf16(written));
  EXPECT_GT(QFileInfo(wide).size(), kDeviceFileBound) << "more bytes than the narrow bound, the same table";
  DeviceTable fromWide{};
  backCells = NoCells();
  ASSERT_EQ(ReadDeviceFile(wide, fromWide, backCells), DeviceFileResult::done);
  ExpectSameTable(t, fromWide);
}

// Files beyond their bound are refused before anything is read, and a file
// whose table the writer could not write back is refused after reading: the
// table stays as it was. The writer refuses such a table and leaves the old
// file and no other.
TEST_F(DeviceFileTest, WhatIsBeyondTheBoundIsNeitherReadNorWritten) {
  // One command of characters of three UTF-8 bytes, two in UTF-16: a UTF-16
  // file well inside its own bound whose text in UTF-8 is beyond the bound.
  const qsizetype wideChars = qsizetype(kDeviceFileBound / 3) + 1000;
  QByteArray huge = "[DEVICE0]\r\nDEVICEACTIVE=1\r\nDEVICECOMMANDNUM=1\r\nDEVICECOMMANDID0=0\r\n"
                    "DEVICECOMMAND0=\r\nDEVICECOMMANDLINES0=\\n";
  huge += QString(wideChars, QChar(0x4E2D)).toUtf8() + "\r\n";
  struct Case {
    const char* name;
    QByteArray head;           // the file's first bytes
    std::int64_t size;         // grown to this size with zero bytes (sparse); 0: as it stands
    std::int64_t bytesRead;    // what the reader read of it
  } cases[] = {
      {"narrow, one byte beyond", "[DEVICE0]\r\nDEVICEACTIVE=1\r\n", kDeviceFileBound + 1, 0},
      {"UTF-16, one byte beyond", AsUtf16("[DEVICE0]\r\nDEVICEACTIVE=1\r\n"), kDeviceFileUtf16Bound + 1, 0},
      {"UTF-16 text beyond the bound in UTF-8", AsUtf16(huge), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Path("refused.ini");
    WriteAll(path, c.head);
    if (c.size > 0) {
      ASSERT_TRUE(QFile::resize(path, c.size));
    }
    DeviceTable t{};
    t[3] = Device("1.2.3.4", "Kept", DEVICE_CUSTOM, DEVICE_UDP, 5);
    CommandCellSlots cells = NoCells();
    cells[7] = 2;
    DeviceFileLoadWork work;
    EXPECT_EQ(ReadDeviceFile(path, t, cells, &work), DeviceFileResult::tooLarge);
    if (c.bytesRead >= 0) {
      EXPECT_EQ(work.bytesRead, c.bytesRead);
    }
    EXPECT_EQ(t[3].name, QStringLiteral("Kept"));
    EXPECT_FALSE(t[0].active);
    EXPECT_EQ(cells[7], 2);
  }

  // The writer: a table beyond the bound leaves the old file as it was.
  const QString path = Path("kept.ini");
  WriteAll(path, "[DEVICE0]\r\nDEVICEACTIVE=0\r\n");
  DeviceTable t{};
  t[0] = Device("1.2.3.4", "Big", DEVICE_CUSTOM, DEVICE_UDP, 5);
  t[0].commands.emplace(0, DeviceCommand{QString(wideChars, QChar(0x4E2D)), QString(), DATA_TEXT, 0, 0.0f, 1});
  EXPECT_GT(DeviceFileBytes(t, NoCells()), kDeviceFileBound);
  EXPECT_EQ(WriteDeviceFile(path, t, NoCells()), DeviceFileResult::tooLarge);
  EXPECT_EQ(ReadAll(path), QByteArray("[DEVICE0]\r\nDEVICEACTIVE=0\r\n"));
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "refused.ini and kept.ini only";
}

// Names longer than the editors take are cut to their limit at load, never
// between the halves of a surrogate pair.
TEST_F(DeviceFileTest, NamesAreCutAtLoadToWhatTheEditorsTake) {
  const QString longName(4'000'000, QLatin1Char('N'));
  const QString pairAtTheCut = QString(kCommandNameLimit - 1, QLatin1Char('c')) + QString::fromUtf16(u"\U0001F600");
  const QString file = QStringLiteral("[DEVICE0]\r\nDEVICEACTIVE=1\r\nDEVICENAME=") + longName +
                       QStringLiteral("\r\nDEVICECOMMANDNUM=2\r\nDEVICECOMMANDID0=0\r\nDEVICECOMMAND0=a\r\n"
                                      "DEVICECOMMANDNAME0=") +
                       longName + QStringLiteral("\r\nDEVICECOMMANDID1=1\r\nDEVICECOMMAND1=b\r\nDEVICECOMMANDNAME1=") +
                       pairAtTheCut + QStringLiteral("\r\n");
  const QString path = Path("names.ini");
  WriteAll(path, file.toUtf8());
  DeviceTable t{};
  CommandCellSlots cells = NoCells();
  ASSERT_EQ(ReadDeviceFile(path, t, cells), DeviceFileResult::done);
  EXPECT_EQ(t[0].name, QString(kDeviceNameLimit, QLatin1Char('N')));
  EXPECT_EQ(t[0].commands.at(0).name, QString(kCommandNameLimit, QLatin1Char('N')));
  EXPECT_EQ(t[0].commands.at(1).name, QString(kCommandNameLimit - 1, QLatin1Char('c')));
}

// ---- a command's data on the wire -------------------------------------------

struct Sent {
  std::vector<std::vector<std::uint8_t>> bytes;
  test::DeviceBytesTo to{[this](const std::uint8_t* d, std::uint32_t n, const char*) {
    bytes.push_back(std::vector<std::uint8_t>(d, d + n));
  }};
};

TEST(DeviceCommandData, TextGetsOneLineEndHexAndDecNone) {
  struct Case {
    const char* editor;  // as the editor holds it
    int type;
    std::vector<std::uint8_t> wire;
  } cases[] = {
      {"ab\r\n", DATA_TEXT, {'a', 'b', 0x0D, 0x0A}},
      {"ab", DATA_TEXT, {'a', 'b', 0x0D, 0x0A}},
      {"a\r\nb\r\n\r\n", DATA_TEXT, {'a', 0x0D, 0x0A, 'b', 0x0D, 0x0A}},
      {"01 FF 07\r\n", DATA_HEX, {0x01, 0xFF, 0x07}},
      {"01 FF 07 \r\n", DATA_HEX, {0x01, 0xFF, 0x07}},  // the editor's trailing blank
      {"01\r\nFF\t07", DATA_HEX, {0x01, 0xFF, 0x07}},
      {"01\r\n 02", DATA_HEX, {0x01, 0x02}},
      {"01  02", DATA_HEX, {0x01, 0x00, 0x02}},  // two blanks still mean an empty piece
      {"65 66 \r\n", DATA_DEC, {65, 66}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.editor);
    DeviceCommand cmd;
    cmd.data = StoredCommandData(QString::fromLatin1(c.editor));
    EXPECT_FALSE(cmd.data.endsWith(QLatin1Char('\n')));
    cmd.dataType = c.type;
    std::vector<std::uint8_t> out;
    ASSERT_TRUE(EncodeDevicePayload(CommandTextToSend(cmd), c.type, &out));
    EXPECT_EQ(out, c.wire);
  }

  Sent sent;
  DeviceRecord custom = Device("127.0.0.2", "Dev", DEVICE_CUSTOM, DEVICE_UDP, 18813);
  EXPECT_TRUE(SendDeviceCommand(custom, DeviceCommand{QStringLiteral("01 FF 07"), {}, DATA_HEX, 1, 2.5f, 1}));
  ASSERT_EQ(sent.bytes.size(), 1u);
  EXPECT_EQ(sent.bytes[0], (std::vector<std::uint8_t>{0x01, 0xFF, 0x07}));
  custom.active = false;
  EXPECT_FALSE(SendDeviceCommand(custom, DeviceCommand{QStringLiteral("ab"), {}, DATA_TEXT, 0, 0.f, 1}));
}

}  // namespace
}  // namespace zeb
