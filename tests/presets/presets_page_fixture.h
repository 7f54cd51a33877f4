#pragma once
// The presets page on the offscreen platform, shown under a recording host in
// a program folder of its own; the context starts with no machine.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "core/system_context.h"
#include "presets/presets_dlg.h"
#include "tests/support/recording_host.h"
#include "tests/support/widget_app.h"
#include "ui/page_host.h"
#include "ui/shell_messages.h"

namespace zeb::test {

class PresetsPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureWidgetApp("test_presets", true);
    ASSERT_TRUE(dir_.isValid());
    qputenv("ZEB_PROGRAM_DIR", (dir_.path() + "/").toUtf8());
    CSystemContext& c = GetSystemContext();
    c.machines.clear();
    c.groupMode = 0;
    c.presetBank = 0;
    c.presetMainLoad = c.presetAuxLoad = 0;
  }
  void TearDown() override {
    page_.reset();
    pages_.reset();
    host_.reset();
    GetSystemContext().machines.clear();
    qunsetenv("ZEB_PROGRAM_DIR");
  }
  // The page, made and shown at the first call; its first page of pictures is
  // done (whose lamp refresh sets the save choice from the selected tile).
  ZEB_PresetsDlg& Page() {
    if (!page_) {
      host_ = std::make_unique<RecordingHostOf<QWidget>>(QSize(1920, 1040));
      pages_ = std::make_unique<zeb::PageHost>(host_.get());
      page_ = std::make_unique<ZEB_PresetsDlg>(host_.get());
      pages_->Register(page_.get(), PAGE_PRESETS, {});
      page_->Create();
      page_->setGeometry(0, 0, 1920, 1040);
      page_->show();
      EXPECT_TRUE(QTest::qWaitFor([&] { return page_->PictureRuns() >= 1; }, 5000));
      QTest::qWait(20);
    }
    return *page_;
  }

  QTemporaryDir dir_;
  std::unique_ptr<RecordingHostOf<QWidget>> host_;
  std::unique_ptr<zeb::PageHost> pages_;
  std::unique_ptr<ZEB_PresetsDlg> page_;
};

}  // namespace zeb::test
