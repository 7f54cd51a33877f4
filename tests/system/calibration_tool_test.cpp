// The touch-screen calibration program the settings name runs only when it is
// one of the known calibration tools.
#include <gtest/gtest.h>

#include "system/factory_dlg.h"

namespace {

TEST(CalibrationTool, OnlyAKnownToolByItsBareName) {
  const struct {
    const char* program;
    bool runs;
  } cases[] = {
      {"xinput_calibrator", true}, {"ts_calibrate", true},     {"weston-calibrator", true},
      {"sh", false},               {"/usr/bin/xinput_calibrator", false}, {"./xinput_calibrator", false},
      {"xinput_calibrator -v", false}, {"", false},            {"XINPUT_CALIBRATOR", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsKnownCalibrationTool(QString::fromLatin1(c.program)), c.runs) << c.program;
}

}  // namespace
