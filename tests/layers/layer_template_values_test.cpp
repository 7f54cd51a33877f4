// Template values from a hand-edited or imported file: numbers beyond a 32-bit
// integer or beyond what a field carries read as the nearest value the field
// holds (never wrapped), and what the page draws and applies from such a
// template stays in range.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <vector>

#include "layers/layer_temp_cell.h"
#include "layers/layer_template_files.h"
#include "layers/layer_zoom.h"
#include "platform/profile.h"

using namespace zeb::layers;

namespace {

constexpr int kMax24 = (1 << 23) - 1, kMin24 = -(1 << 23);

class TemplateValues : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  void TearDown() override { zeb::ClearProfileCache(); }
  QString Write(const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("LayerTemplate.ini"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
    f.close();
    zeb::InvalidateProfileCache(path);
    return path;
  }
  QTemporaryDir dir;
};

TEST_F(TemplateValues, ALayerWindowBeyondItsFieldsReadsAsTheNearestWindowTheFieldsHold) {
  struct Case {
    const char* x;
    const char* y;
    const char* w;
    const char* h;
    zeb::Rect want;
  } cases[] = {
      // What the writer writes reads back unchanged, a negative edge too.
      {"-10", "1080", "800", "600", {-10, 1080, 790, 1680}},
      // Beyond a 32-bit integer: the nearest 32-bit value, then the field's limit.
      {"9999999999", "-9999999999", "9999999999", "99999999999999999999", {kMax24, kMin24, kMax24 + kMax24, kMin24 + kMax24}},
      {"2147483648", "-2147483649", "2147483647", "4294967296", {kMax24, kMin24, 2 * kMax24, kMin24 + kMax24}},
      // Within 32 bits but beyond the 24 bits the machine takes.
      {"8388608", "-8388609", "8388608", "16777216", {kMax24, kMin24, 2 * kMax24, kMin24 + kMax24}},
      {"8388607", "-8388608", "8388607", "1", {kMax24, kMin24, 2 * kMax24, kMin24 + 1}},
      // A width or height below 0 is none: the template is empty.
      {"100", "100", "-5", "-2147483648", {100, 100, 100, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    const QString file = Write(QByteArray("[LAYERTEMPID3]\r\nLAYERTEMPOPNUM=1\r\n") + "LAYERTEMPOPHPOS0=" + c.x +
                               "\r\nLAYERTEMPOPVPOS0=" + c.y + "\r\nLAYERTEMPOPHACT0=" + c.w + "\r\nLAYERTEMPOPVACT0=" +
                               c.h + "\r\nLAYERTEMPHPOS=" + c.x + "\r\nLAYERTEMPVPOS=" + c.y + "\r\nLAYERTEMPHACT=" + c.w +
                               "\r\nLAYERTEMPVACT=" + c.h + "\r\n");
    LayerTempCell t;
    ReadRectsTemplate(file, 3, t);
    EXPECT_EQ(t.GetLayerRect(), c.want);
    ASSERT_EQ(t.GetOutputCount(), 1);
    EXPECT_EQ(t.GetOutputRects()[0], c.want);
  }
}

TEST_F(TemplateValues, CountsOptionsAndKeyerValuesBeyondAnIntegerSaturateBeforeTheirLowByte) {
  const QString file = Write(
      "[LAYERTEMPID0]\r\nLAYERTEMPOPNUM=9999999999\r\nLAYERTEMPMAINAUXOPT=9999999999\r\n"
      "[LAYERTEMPID1]\r\nLAYERTEMPOPNUM=-9999999999\r\nLAYERTEMPMAINAUXOPT=258\r\n"
      "[LAYERTEMPID2]\r\nLAYERTEMPCOLORBEXIST=4294967297\r\nVSCOLORKEYONOFF=4294967296\r\nVSCOLORKEY1ONOFF=-4294967296\r\n"
      "VSRMIN=9999999999\r\nVSGMIN=-9999999999\r\nVSBMIN=300\r\nVSRMAX=-1\r\n");
  LayerTempCell big, small, keys;
  ReadRectsTemplate(file, 0, big);
  ReadRectsTemplate(file, 1, small);
  EXPECT_EQ(big.GetOutputCount(), 8);
  EXPECT_EQ(big.GetBankOption(), 0xFF);
  EXPECT_EQ(small.GetOutputCount(), 0);
  EXPECT_EQ(small.GetBankOption(), 2);
  ReadColorKeyTemplate(file, 2, keys);
  EXPECT_TRUE(keys.IsEmpty());  // a value beyond 32 bits is not 1
  EXPECT_TRUE(keys.IsKeyer1On());
  EXPECT_TRUE(keys.IsKeyer2On());
  EXPECT_EQ(keys.GetKeyer1MinColor(), zeb::Rgb(0xFF, 0x00, 44));
  EXPECT_EQ(keys.GetKeyer1MaxColor() & 0xFF, 0xFFu);
}

TEST_F(TemplateValues, ATemplateAtItsFieldsLimitsDrawsOnItsTileAndAppliesWithinTheZoomFields) {
  // Outputs at the far negative end, a layer reaching the far positive one,
  // on a wide tile: the picture's scale is at its largest.
  const QString file = Write(
      "[LAYERTEMPID0]\r\nLAYERTEMPOPNUM=2\r\n"
      "LAYERTEMPOPHPOS0=-9999999999\r\nLAYERTEMPOPVPOS0=-9999999999\r\nLAYERTEMPOPHACT0=1\r\nLAYERTEMPOPVACT0=1\r\n"
      "LAYERTEMPOPHPOS1=0\r\nLAYERTEMPOPVPOS1=0\r\nLAYERTEMPOPHACT1=1\r\nLAYERTEMPOPVACT1=1\r\n"
      "LAYERTEMPHPOS=9999999999\r\nLAYERTEMPVPOS=9999999999\r\nLAYERTEMPHACT=9999999999\r\nLAYERTEMPVACT=9999999999\r\n"
      // Wide and flat: the picture is one pixel high and every wall pixel
      // hundreds of picture pixels wide.
      "[LAYERTEMPID1]\r\nLAYERTEMPOPNUM=1\r\n"
      "LAYERTEMPOPHPOS0=-9999999999\r\nLAYERTEMPOPVPOS0=-8000\r\nLAYERTEMPOPHACT0=1\r\nLAYERTEMPOPVACT0=1\r\n"
      "LAYERTEMPHPOS=0\r\nLAYERTEMPVPOS=0\r\nLAYERTEMPHACT=1\r\nLAYERTEMPVACT=1\r\n");
  for (const int index : {0, 1}) {
    SCOPED_TRACE(index);
    LayerTempCell t({0, 0, 2000, 1000});
    ReadRectsTemplate(file, index, t);
    LayerTempCell::PictureGeometry g;
    ASSERT_TRUE(t.ComputePicture(&g));
    std::vector<zeb::Rect> drawn = g.outputs;
    drawn.push_back(g.layer);
    for (const zeb::Rect& r : drawn)
      for (const int v : {r.left, r.top, r.right, r.bottom}) EXPECT_LT(std::abs(v), 4'000'000) << v;
  }
  // A zoom window far larger than its reference scales to the largest zoom window.
  int v[4];
  ASSERT_TRUE(ScaleZoomTemplate({kMax24, kMax24, 2 * kMax24, 2 * kMax24}, {0, 0, 1, 1}, 65535, 65535, v));
  EXPECT_EQ((std::vector<int>{v[0], v[1], v[2], v[3]}), (std::vector<int>{65535, 65535, 65535, 65535}));
  ASSERT_TRUE(ScaleZoomTemplate({100, 0, 1000, 540}, {0, 0, 1920, 1080}, 1280, 720, v));
  EXPECT_EQ((std::vector<int>{v[0], v[1], v[2], v[3]}), (std::vector<int>{66, 0, 600, 360}));
}

}  // namespace
