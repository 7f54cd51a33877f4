// The main window's timers as the device side keeps them: the input re-query
// that heartbeats no longer hold off, the take's tenths rounded, and the
// whole-address compare of IP texts.
#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QThread>

#include "core/device/command_codes.h"
#include "mainwindow/main_device_services.h"
#include "tests/core/device_fixture.h"

namespace zeb::test {
namespace {

class Host : public QObject, public MessageTarget {
 public:
  bool event(QEvent* e) override { return DeliverMessageEvent(this, e) || QObject::event(e); }
  LRESULT HandleMessage(unsigned, WPARAM, LPARAM) override { return 0; }
};

void Pump(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::msleep(2);
  }
}

class HubTimersTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "hub_timers";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QApplication(argc, argv);
  }
  void SetUp() override {
    ResetContext();
    g_pMainDlg = &services;
    AddMachine("10.0.0.7", 7);
    GetSystemContext().connected = 1;
    GetSystemContext().SetPanelReady(true);
    RecordingLink::Clear();
  }
  void TearDown() override {
    g_pMainDlg = nullptr;
    ResetContext();
  }
  RecordingLink link;
  Host host;
  CMainDeviceServices services{&host};
};

// Heartbeats that come more often than the re-query's period used to restart it
// for ever: a changed input was never asked for.
TEST_F(HubTimersTest, InputRequeryIsNotHeldOffByHeartbeats) {
  CSystemContext& c = GetSystemContext();
  c.inputRequery[3] = 1;
  for (int beat = 0; beat < 8; ++beat) {  // as the heartbeat does: kill, then arm
    services.KillTimer(IDT_INPUT_REQUERY);
    services.SetTimer(IDT_INPUT_REQUERY, 200);
    Pump(80);
  }
  // Still inside the run of heartbeats: the query has gone out.
  std::vector<Sent> queries;
  for (const Sent& s : RecordingLink::Commands())
    if (s.code == CMD_QUERY_INPUT) queries.push_back(s);
  EXPECT_EQ(queries.size(), 1u);
  EXPECT_EQ(c.inputRequery[3], 0);
}

// P1 of the take: the transition time in tenths, to the nearest tenth.
TEST_F(HubTimersTest, TakeSendsRoundedTenths) {
  struct Case {
    float seconds;
    int tenths;
  };
  const Case cases[] = {{1.5f, 15}, {2.3f, 23}, {2.36f, 24}, {0.34f, 3}, {5.0f, 50}};
  CSystemContext& c = GetSystemContext();
  for (const Case& k : cases) {
    RecordingLink::Clear();
    c.SetPanelReady(true);
    c.transitionTime = k.seconds;
    services.Keys().Take();
    ASSERT_EQ(RecordingLink::Commands().size(), 1u);
    EXPECT_EQ(RecordingLink::Commands()[0].bytes[1], k.tenths) << k.seconds;
  }
}

// Data from an external device goes unchanged to the page that serves external
// devices; with none it is dropped with a line saying why; other ids do nothing.
TEST_F(HubTimersTest, ExternalDeviceDataGoesToItsReceiverOrIsDroppedWithAReason) {
  const std::uint8_t bytes[] = {'P', 'L', 'A', 'Y', 0};
  std::int32_t length = 4;
  static QStringList logged;
  logged.clear();
  QLoggingCategory::setFilterRules(QStringLiteral("zeb.device.info=true"));
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { logged << m; });
  services.OnExternalDeviceData(EVT_DEVICE_DATA, bytes, &length, "10.0.0.9");
  services.OnExternalDeviceData(EVT_DEVICE_DATA, nullptr, &length, "10.0.0.9");
  qInstallMessageHandler(previous);
  QLoggingCategory::setFilterRules(QString());
  ASSERT_EQ(logged.size(), 2);
  EXPECT_TRUE(logged[0].contains("10.0.0.9") && logged[0].contains("dropped")) << logged[0].toStdString();
  EXPECT_TRUE(logged[1].contains("dropped")) << logged[1].toStdString();

  struct Got {
    const std::uint8_t* data;
    std::int32_t* length;
    std::string sender;
  };
  std::vector<Got> got;
  services.SetExternalDeviceDataReceiver(
      [&](const std::uint8_t* d, std::int32_t* n, const char* ip) { got.push_back({d, n, ip}); });
  services.OnExternalDeviceData(EVT_DEVICE_DATA, bytes, &length, "10.0.0.9");
  services.OnExternalDeviceData(EVT_DEVICE_LINK_STATE, bytes, &length, "10.0.0.9");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].data, bytes);
  EXPECT_EQ(got[0].length, &length);
  EXPECT_EQ(*got[0].length, 4);
  EXPECT_EQ(got[0].sender, "10.0.0.9");
}

TEST(HubIpText, WholeAddressOnly) {
  EXPECT_TRUE(IsSameIpText("192.168.1.10", QStringLiteral("192.168.1.10")));
  EXPECT_FALSE(IsSameIpText("192.168.1.1", QStringLiteral("192.168.1.10")));
  EXPECT_FALSE(IsSameIpText("192.168.1.10", QStringLiteral("192.168.1.1")));
  EXPECT_FALSE(IsSameIpText(nullptr, QStringLiteral("")));
}

}  // namespace
}  // namespace zeb::test
