// Device configuration files: the exact text written, the round trip, files a
// user hands in (bad values held to their fields), UTF-16LE files, a save that
// cannot complete; and what a command's data becomes on the wire.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "devices/device_commands.h"
#include "devices/protocol/device_file.h"
#include "devices/protocol/media_frames.h"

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
  for (int n = 0; n < kDeviceCount; ++n) {
    const DeviceRecord& a = t[std::size_t(n)];
    const DeviceRecord& b = back[std::size_t(n)];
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
    EXPECT_EQ(b.pollTimerId, 43965u + unsigned(n));
    ASSERT_EQ(a.commands.size(), b.commands.size());
    for (const auto& [i, c] : a.commands) {
      const DeviceCommand& d = b.commands.at(i);
      EXPECT_EQ(c.data, d.data);
      EXPECT_EQ(c.name, d.name);
      EXPECT_EQ(c.dataType, d.dataType);
      EXPECT_EQ(c.flags, d.flags);
      EXPECT_FLOAT_EQ(c.delay, d.delay);
      EXPECT_EQ(c.preset, d.preset);
    }
  }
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

// ---- a command's data on the wire -------------------------------------------

struct Sent {
  Sent() {
    SetDeviceSendForTest([this](const std::uint8_t* d, std::uint32_t n, const char*) {
      bytes.push_back(std::vector<std::uint8_t>(d, d + n));
    });
  }
  ~Sent() { SetDeviceSendForTest(nullptr); }
  std::vector<std::vector<std::uint8_t>> bytes;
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
