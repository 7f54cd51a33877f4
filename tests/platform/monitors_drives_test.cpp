// Monitor table, removable-drive layer and the top-level window registry.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>

#include "core/monitor_utils.h"
#include "platform/drives.h"
#include "platform/monitors.h"
#include "platform/window_registry.h"

namespace {

using zeb::MonitorArea;
using zeb::Rect;

// There are three slots: the primary takes slot 0, the others follow in listed order, and unused
// slots end up empty.
TEST(Monitors, PrimaryGoesFirstWhereverItIsListed) {
  const struct {
    const char* what;
    std::vector<MonitorArea> listed;
    Rect want[3];
  } cases[] = {
      {"one monitor", {{0, 0, 1920, 1080, true}}, {{0, 0, 1920, 1080}, {}, {}}},
      {"secondary listed first",
       {{-1280, 0, 0, 1024, false}, {0, 0, 1920, 1080, true}},
       {{0, 0, 1920, 1080}, {-1280, 0, 0, 1024}, {}}},
      {"four monitors: the fourth has no slot",
       {{1, 1, 2, 2, false}, {2, 2, 3, 3, false}, {0, 0, 1, 1, true}, {3, 3, 4, 4, false}},
       {{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}}},
      {"none", {}, {{}, {}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MonitorRects[2] = {5, 5, 6, 6};  // stale content is cleared
    zeb::FillMonitorRects(c.listed);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MonitorRects[i], c.want[i]) << "slot " << i;
  }
}

TEST(Monitors, EnumMonitorsFromTheEnvironment) {
  // Each entry gives left, top, right and bottom edges, so the second monitor is 1920 wide, not
  // 3840.
  setenv("ZEB_MONITORS", "0,0,1920,1080;1920,0,3840,1080", 1);
  EXPECT_TRUE(EnumMonitors());
  EXPECT_EQ(MonitorRects[0], (Rect{0, 0, 1920, 1080}));
  EXPECT_EQ(MonitorRects[1], (Rect{1920, 0, 3840, 1080}));
  EXPECT_TRUE(MonitorRects[2].IsEmpty());

  setenv("ZEB_MONITORS", "0,0,1280,1024", 1);
  // The result tells whether there is a second monitor, so false is no failure here. Slot 1 still
  // holds the rectangle from the call above and must be emptied.
  EXPECT_FALSE(EnumMonitors());
  EXPECT_TRUE(MonitorRects[1].IsEmpty());
  unsetenv("ZEB_MONITORS");

  // Only entries with four numbers count, and spaces are allowed: the first and third pass, while
  // "junk" and "9,9,9" are dropped.
  EXPECT_EQ(zeb::ParseMonitorList("1,2,3,4;junk; 5 , 6 , 7 , 8 ;9,9,9").size(), 2u);
}

TEST(Monitors, EnumMonitorsFromTheScreens) {
  unsetenv("ZEB_MONITORS");
  EXPECT_FALSE(EnumMonitors());  // no GUI application: no screens
  EXPECT_TRUE(MonitorRects[0].IsEmpty());

  // Qt picks its platform plugin when the application object is constructed, so this must come
  // first. The offscreen plugin needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QGuiApplication app(argc, argv);
  const bool two = QGuiApplication::screens().size() > 1;
  EXPECT_EQ(EnumMonitors(), two);
  EXPECT_EQ(MonitorRects[0], Rect::FromQRect(QGuiApplication::primaryScreen()->geometry()));
  EXPECT_FALSE(MonitorRects[0].IsEmpty());
}

TEST(Drives, FoldersPlayDrivesWithStableLetters) {
  QTemporaryDir base;
  // Created in reverse order on purpose: letters follow the folder names, so A_CARD gets D.
  for (const char* d : {"B_STICK", "A_CARD"}) ASSERT_TRUE(QDir(base.path()).mkpath(d));
  setenv("ZEB_DRIVES_DIR", base.path().toUtf8().constData(), 1);

  auto drives = zeb::ListRemovableDrives();
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, u'D');
  EXPECT_EQ(drives[0].label, "A_CARD");
  EXPECT_EQ(drives[0].root, base.path() + "/A_CARD/");
  EXPECT_GT(drives[0].totalBytes, 0u);
  EXPECT_EQ(drives[1].letter, u'E');
  // Bit 0 stands for A, so D is bit 3 and E is bit 4.
  EXPECT_EQ(zeb::RemovableDriveMask(), (1u << 3) | (1u << 4));

  // A new drive takes the lowest free letter; the others keep theirs.
  ASSERT_TRUE(QDir(base.path()).rmdir("A_CARD"));
  ASSERT_TRUE(QDir(base.path()).mkpath("0_NEW"));
  // No new listing is requested after the folders changed, so the lookup itself has to notice
  // them. It also accepts a lower-case letter, as the next lines show.
  ASSERT_TRUE(zeb::FindRemovableDrive(u'E'));
  EXPECT_EQ(zeb::FindRemovableDrive(u'E')->label, "B_STICK");
  EXPECT_EQ(zeb::FindRemovableDrive(u'd')->label, "0_NEW");
  EXPECT_FALSE(zeb::FindRemovableDrive(u'F'));
  unsetenv("ZEB_DRIVES_DIR");
}

TEST(WindowRegistry, FindsByClassAndTitleAndForgetsDestroyedWindows) {
  // A non-null start value, never dereferenced, shows that a failed search resets the pointer. The
  // function returns true when nothing is found and false on a match.
  QObject* found = reinterpret_cast<QObject*>(1);
  EXPECT_TRUE(FindWindowByClass("MyMsgDlg", nullptr, found));
  EXPECT_EQ(found, nullptr);

  auto* a = new QObject;
  // A plain QObject has no window title, so this makes a dynamic property for the title search to
  // match.
  a->setProperty("windowTitle", "Message Box");
  zeb::RegisterTopLevelWindow(a, "MyMsgDlg");
  EXPECT_FALSE(FindWindowByClass("MyMsgDlg", nullptr, found));
  EXPECT_EQ(found, a);
  const QString right = "Message Box", wrong = "Other";
  EXPECT_FALSE(FindWindowByClass("MyMsgDlg", &right, found));
  EXPECT_TRUE(FindWindowByClass("MyMsgDlg", &wrong, found));
  EXPECT_TRUE(FindWindowByClass("Other", nullptr, found));

  int activated = 0;
  // Registering the same window again gives it its own activator. The null call below must be
  // ignored, which keeps the count at 1.
  zeb::RegisterTopLevelWindow(a, "MyMsgDlg", [&](QObject* w) { activated += w == a; });
  ActivateWindow(a);
  ActivateWindow(nullptr);
  EXPECT_EQ(activated, 1);

  // Other windows go through the default activator.
  QObject b;
  std::vector<QObject*> byDefault;
  zeb::SetDefaultWindowActivator([&](QObject* w) { byDefault.push_back(w); });
  ActivateWindow(&b);
  ActivateWindow(a);
  // The default activator holds a reference to the local vector, so it must be removed before the
  // test returns.
  zeb::SetDefaultWindowActivator({});
  EXPECT_EQ(byDefault, std::vector<QObject*>{&b});
  EXPECT_EQ(activated, 2);

  // There is no explicit unregister call: destroying the object must be enough, or the search
  // would return a dangling pointer.
  delete a;
  EXPECT_TRUE(FindWindowByClass("MyMsgDlg", nullptr, found));
  EXPECT_EQ(found, nullptr);
}

}  // namespace
