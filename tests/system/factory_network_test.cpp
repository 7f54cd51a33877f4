#include "system/network_set_dlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/text/ui_texts.h"
#include "platform/network_config.h"
#include "tests/system/factory_support.h"

namespace {

using zeb::test::BoxAnswers;
using zeb::test::FakeMain;
using zeb::test::SpinUntil;

// Fake pkexec and nmcli first on PATH: each call appends one line (its name and
// arguments joined by '|') to calls.log; nmcli exits 4 while the file "fail" exists.
class NetworkPage : public ::testing::Test {
 protected:
  // The application object comes first because FakeMain is a QWidget, and Qt allows no widget
  // before a QApplication; that is also why mainPtr is filled here and not as a plain member.
  void SetUp() override {
    zeb::test::EnsureFactoryApp();
    mainPtr = std::make_unique<FakeMain>();
    for (int n = 0; n < kUiTextCount; ++n) g_uiTexts[n] = UiTextEnglish(n);
    ASSERT_TRUE(dir.isValid());
    const QString d = dir.path();
    // Logs itself and then execs its arguments, so one privileged change leaves two lines,
    // "pkexec|nmcli|..." and "nmcli|...", and nmcli's exit code passes through unchanged.
    Script("pkexec", "#!/bin/sh\n(printf 'pkexec'; for a in \"$@\"; do printf '|%s' \"$a\"; done; echo) >> '" + d +
                         "/calls.log'\nexec \"$@\"\n");
    // The device listing is answered before the logging line, so it never appears in calls.log and
    // succeeds even while "fail" exists. The four backslashes shrink to one by the time printf
    // writes, giving "Office\:LAN", the escaped colon of nmcli's terse output.
    Script("nmcli",
           "#!/bin/sh\nif [ \"$*\" = '-t -f DEVICE,CONNECTION device' ]; then\n"
           "  printf 'eth-a:Wired A\\neth-b:Office\\\\:LAN\\neth-c:Third\\nlo:--\\n'; exit 0; fi\n"
           "(printf 'nmcli'; for a in \"$@\"; do printf '|%s' \"$a\"; done; echo) >> '" + d + "/calls.log'\n"
           "[ -e '" + d + "/fail' ] && exit 4\nexit 0\n");
    savedPath = qgetenv("PATH");
    qputenv("PATH", (d + ":").toUtf8() + savedPath);
    zeb::SetSystemRebootHook([this] { ++reboots; return true; });

    main().resize(1200, 800);
    page = new ZEB_NetworkSetDLg(&main());
    page->SetPage(&main().misc);
    page->Create();
    page->setGeometry(600, 0, 600, 800);
    // Edits 0 to 2 show the first entry's address, mask and gateway; 3 and 4 show the second's
    // address and mask. The third entry exists to prove that it is left alone.
    page->SetEntries({{"eth-a", "Wired A", "Wired A", "192.168.1.10", "255.255.255.0", "192.168.1.1"},
                      {"eth-b", "Office:LAN", "Office:LAN", "10.0.0.5", "255.0.0.0", ""},
                      {"eth-c", "Third", "Third", "172.16.0.2", "255.255.0.0", "172.16.0.1"}});
  }
  void TearDown() override {
    zeb::SetSystemRebootHook(nullptr);
    qputenv("PATH", savedPath);
  }
  // The owner's execute bit is needed for the PATH lookup to pick the script up.
  void Script(const QString& name, const QString& text) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  // No log file means no logged call, hence the empty list.
  QStringList Calls() {
    QFile f(dir.filePath("calls.log"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
  }
  QTemporaryDir dir;
  QByteArray savedPath;
  std::unique_ptr<FakeMain> mainPtr;
  FakeMain& main() { return *mainPtr; }
  ZEB_NetworkSetDLg* page = nullptr;
  int reboots = 0;
};

TEST_F(NetworkPage, AppliesBothShownInterfacesAsArgumentListsThenRebootsOnSuccess) {
  page->Edit(0).setText("192.168.1.20");
  page->Edit(2).setText("192.168.1.254");
  page->Edit(3).setText("10.1.2.3");
  page->Edit(4).setText("255.255.0.0");
  BoxAnswers boxes;
  page->OnApply();
  ASSERT_TRUE(SpinUntil([&] { return !boxes.texts.empty(); }));

  const QStringList want = {
      "pkexec|nmcli|connection|modify|id|Wired A|ipv4.method|manual|ipv4.addresses|192.168.1.20/24|ipv4.gateway|192.168.1.254",
      "nmcli|connection|modify|id|Wired A|ipv4.method|manual|ipv4.addresses|192.168.1.20/24|ipv4.gateway|192.168.1.254",
      "nmcli|connection|up|id|Wired A",
      "pkexec|nmcli|connection|modify|id|Office:LAN|ipv4.method|manual|ipv4.addresses|10.1.2.3/16|ipv4.gateway|",
      "nmcli|connection|modify|id|Office:LAN|ipv4.method|manual|ipv4.addresses|10.1.2.3/16|ipv4.gateway|",
      "nmcli|connection|up|id|Office:LAN",
  };
  EXPECT_EQ(Calls(), want);  // the third interface is never touched
  EXPECT_EQ(boxes.texts, std::vector<QString>{"Change NetWork Success,Will Restart The Switcher Server System"});
  EXPECT_EQ(reboots, 1);
  ASSERT_GE(main().busy.size(), 2u);
  EXPECT_EQ(main().busy.front(), "Set Network...");
  EXPECT_EQ(main().busy.back(), "");
}

TEST_F(NetworkPage, FailingApplyShowsTheFailureAndNeverReboots) {
  // The temporary closes at once; the script tests only that the file exists.
  QFile(dir.filePath("fail")).open(QIODevice::WriteOnly);
  page->Edit(1).setText("255.255.255.128");
  BoxAnswers boxes;
  page->OnApply();
  ASSERT_TRUE(SpinUntil([&] { return !boxes.texts.empty(); }));
  EXPECT_EQ(boxes.texts, std::vector<QString>{"Change NetWork Failed"});
  EXPECT_EQ(reboots, 0);
  // It stopped at the failing step: no "up" after a failed modify.
  const QStringList calls = Calls();
  ASSERT_EQ(calls.size(), 2);
  EXPECT_TRUE(calls[1].startsWith("nmcli|connection|modify|id|Wired A|ipv4.method|manual|ipv4.addresses|192.168.1.10/25"));
  EXPECT_EQ(main().busy.back(), "");
}

TEST_F(NetworkPage, InvalidFieldsAreRefusedBeforeAnythingRuns) {
  const char* bad[] = {"256.1.1.1", "1.2.3", "1.2.3.4.5", "1.2.3.a", "1.2.3.4\"", " 1.2.3.4", "1..2.3", "+1.2.3.4"};
  for (const char* text : bad) {
    page->Edit(0).setText(text);
    BoxAnswers boxes;
    page->OnApply();
    ASSERT_TRUE(SpinUntil([&] { return !boxes.texts.empty(); })) << text;
    EXPECT_EQ(boxes.texts.front(), "Illegal Input") << text;
  }
  // The address is made valid again so that the mask alone is at fault.
  page->Edit(0).setText("192.168.1.10");
  page->Edit(1).setText("255.0.255.0");  // not a contiguous mask
  BoxAnswers boxes;
  page->OnApply();
  ASSERT_TRUE(SpinUntil([&] { return !boxes.texts.empty(); }));
  EXPECT_TRUE(Calls().isEmpty());
  EXPECT_TRUE(main().busy.empty());
  EXPECT_EQ(reboots, 0);
}

TEST_F(NetworkPage, EnterAppendsADotUntilTheAddressHasFourParts) {
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {{"192", "192."}, {"192.168.1", "192.168.1."}, {"192.168.1.7", "192.168.1.7"}, {"", "."}};
  for (const auto& c : cases) {
    page->Edit(4).setText(c.before);
    // Starting at the front shows that the handler itself moves the cursor to the end, even when
    // it adds no dot.
    page->Edit(4).setCursorPosition(0);
    page->OnEditFinish(13, IDC_NET_ADDR1 + 4);
    EXPECT_EQ(page->Edit(4).text(), c.after) << c.before;
    EXPECT_EQ(page->Edit(4).cursorPosition(), int(strlen(c.after))) << c.before;
  }
  page->Edit(4).setText("10");
  page->OnEditFinish(27, IDC_NET_ADDR1 + 4);  // Escape: nothing
  EXPECT_EQ(page->Edit(4).text(), "10");
}

TEST(NetworkConfig, MasksAndNmcliTerseOutput) {
  struct Case {
    const char* mask;
    int prefix;
  } cases[] = {{"255.255.255.0", 24}, {"255.255.255.255", 32}, {"0.0.0.0", 0}, {"255.255.254.0", 23},
               {"255.0.255.0", -1}, {"255.255.255", -1}, {"256.0.0.0", -1}};
  for (const auto& c : cases) EXPECT_EQ(zeb::MaskPrefix(c.mask), c.prefix) << c.mask;

  // Only two lines survive: "--" and an empty name mean no connection, and a line without a colon
  // is skipped.
  const auto map = zeb::ParseDeviceConnections("eth0:Wired connection 1\nwlan0:Cafe\\:Net\nlo:--\ndocker0:\n\ngarbage\n");
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.at("eth0"), "Wired connection 1");
  EXPECT_EQ(map.at("wlan0"), "Cafe:Net");

  // An entry without an address switches to "auto" and clears address and gateway with empty
  // arguments. The name follows "id", so "-x" stays a plain argument.
  const auto cmds = zeb::NetworkChangeCommands({"-x", "", 0, ""});
  EXPECT_EQ(cmds[0], (QStringList{"pkexec", "nmcli", "connection", "modify", "id", "-x", "ipv4.method", "auto",
                                  "ipv4.addresses", "", "ipv4.gateway", ""}));
}

}  // namespace
