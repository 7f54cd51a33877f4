#include "system/access_codes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/files/app_paths.h"
#include "platform/profile.h"

namespace {

class AccessCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    saved = g_strInfoIni;
    g_strInfoIni = dir.filePath("Info.ini");
    zeb::ClearProfileCache();
  }
  void TearDown() override {
    g_strInfoIni = saved;
    zeb::ClearProfileCache();
  }
  QByteArray InfoBytes() {
    QFile f(g_strInfoIni);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir;
  QString saved;
};

TEST_F(AccessCodes, DefaultsWithoutAnyKey) {
  struct Case {
    const char* typed;
    bool factory, exit;
  } cases[] = {
      {"807970", true, false},    {"807971", false, false},   {"", false, false},
      {" 807970", false, false},  {"quorbelst", false, true}, {"QUORBELST", false, true},
      {"Quorbelst", false, false}, {"quorBELST", false, false}, {"quorbels", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(zeb::CheckFactoryAccessCode(c.typed), c.factory) << c.typed;
    EXPECT_EQ(zeb::CheckExitPassword(c.typed), c.exit) << c.typed;
  }
}

TEST_F(AccessCodes, NewValuesAreStoredAsSaltedHashesOnly) {
  ASSERT_TRUE(zeb::SetFactoryAccessCode("246810"));
  ASSERT_TRUE(zeb::SetExitPassword("Harbour7"));
  zeb::ClearProfileCache();

  const QByteArray info = InfoBytes();
  EXPECT_FALSE(info.contains("246810"));
  EXPECT_FALSE(info.contains("Harbour7"));
  EXPECT_FALSE(info.contains("HARBOUR7"));
  EXPECT_TRUE(info.contains("sha256$"));

  EXPECT_TRUE(zeb::CheckFactoryAccessCode("246810"));
  EXPECT_FALSE(zeb::CheckFactoryAccessCode("807970"));
  EXPECT_TRUE(zeb::CheckExitPassword("Harbour7"));
  EXPECT_TRUE(zeb::CheckExitPassword("HARBOUR7"));
  EXPECT_FALSE(zeb::CheckExitPassword("harbour7"));
  EXPECT_FALSE(zeb::CheckExitPassword("quorbelst"));
  EXPECT_FALSE(zeb::CheckExitPassword("QUORBELST"));

  // Two stores of the same code differ by their salt.
  EXPECT_NE(zeb::HashAccessCode("246810"), zeb::HashAccessCode("246810"));
}

TEST_F(AccessCodes, MalformedKeyFallsBackToTheDefault) {
  zeb::WritePrivateProfileString("Access", "FactoryCode", "807970", g_strInfoIni);
  zeb::ClearProfileCache();
  EXPECT_TRUE(zeb::CheckFactoryAccessCode("807970"));  // the clear text is not taken as a hash
  EXPECT_FALSE(zeb::MatchesAccessHash("807970", "807970"));
  EXPECT_FALSE(zeb::MatchesAccessHash("x", "sha256$ab$00"));
}

TEST(AccessCodesProgram, BuiltProgramHoldsNeitherDefaultInClear) {
  for (const char* file : {ZEB_BIN_DIR "/zeb"}) {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("807970")) << file;
    EXPECT_FALSE(bytes.contains("quorbelst")) << file;
    EXPECT_FALSE(bytes.contains("QUORBELST")) << file;
  }
}

}  // namespace
