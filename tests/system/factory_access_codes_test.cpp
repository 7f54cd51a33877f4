/*
 * Exercises the factory code and the exit password end to end: the built-in defaults, storing new
 * values as salted hashes, and moving older hashes to the slower form. The fixture points the
 * global Info.ini path at a temporary folder, so each test starts with no stored keys and the
 * defaults in force. Tests store keys through the program's functions or write them directly, drop
 * the profile cache, then look at both the file's bytes and what the checks accept. The key
 * derivation and the built program are tested without the fixture.
 */
#include "system/access_codes.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "core/files/app_paths.h"
#include "platform/profile.h"

namespace {

class AccessCodes : public ::testing::Test {
 protected:
  // The old path is kept before it is replaced, and the cache is cleared last so that values read
  // from another Info.ini do not answer for the new one.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    saved = g_strInfoIni;
    g_strInfoIni = dir.filePath("Info.ini");
    zeb::ClearProfileCache();
  }
  // The path is a global of the whole test process, so it has to be put back before the temporary
  // folder goes away with the fixture.
  void TearDown() override {
    g_strInfoIni = saved;
    zeb::ClearProfileCache();
  }
  // Reads the raw file, past the profile functions, to see what is really on disk. A file that
  // cannot be opened gives an empty array, which passes a "does not contain" check, so pair such a
  // check with a positive one.
  QByteArray InfoBytes() {
    QFile f(g_strInfoIni);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir dir;
  QString saved;
};

// The exit password passes in all lower or all upper case but not mixed. The factory code must
// match exactly: a leading space or an empty entry is refused.
TEST_F(AccessCodes, DefaultsWithoutAnyKey) {
  struct Case {
    const char* typed;
    bool factory, exit;
  } cases[] = {
      {"807970", true, false},    {"807971", false, false},   {"", false, false},
      {" 807970", false, false},  {"quorbelst", false, true}, {"QUORBELST", false, true},
      {"Quorbelst", false, false}, {"quorBELST", false, false}, {"quorbels", false, false},
  };
  // Every entry goes through both checks, which also shows that the default of one does not open
  // the other.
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
  EXPECT_TRUE(info.contains("FactoryCode=pbkdf2-sha256$100000$"));
  EXPECT_TRUE(info.contains("ExitPassword=pbkdf2-sha256$100000$"));
  // A hash cannot be compared without regard to case, so the upper-case spelling has a hash of its
  // own. That is why the capitals pass below while the lower-case spelling fails.
  EXPECT_TRUE(info.contains("ExitPasswordUpper=pbkdf2-sha256$100000$"));

  EXPECT_TRUE(zeb::CheckFactoryAccessCode("246810"));
  // Once a value is stored, the built-in default stops working.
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
  // This has the older form's prefix, but its digest is one byte where SHA-256 gives 32.
  EXPECT_FALSE(zeb::MatchesAccessHash("x", "sha256$ab$00"));
  // Iteration counts that give no protection, or would stall the prompt, are not taken.
  const QString key = QStringLiteral("$00112233$") + QString(64, u'0');
  // Only the count changes between the cases. The 100000 that the program writes lies between the
  // refused 999 and 10000001.
  for (const char* count : {"0", "999", "10000001", "-5", "x"})
    EXPECT_FALSE(zeb::MatchesAccessHash("a", QStringLiteral("pbkdf2-sha256$") + count + key)) << count;
}

// Asking for 64 bytes takes two 32-byte SHA-256 blocks, so the second line of each hex value
// checks the block after the first. The expected text must be lower case, as toHex() writes it.
TEST(AccessCodeKeys, Pbkdf2MatchesThePublishedVectors) {
  // PBKDF2-HMAC-SHA256 test vectors (RFC 7914, section 11).
  const struct {
    const char *password, *salt;
    int iterations;
    const char* hex;
  } cases[] = {
      {"passwd", "salt", 1,
       "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
       "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
      {"Password", "NaCl", 80000,
       "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
       "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zeb::Pbkdf2Sha256(c.password, c.salt, c.iterations, 64).toHex(), QByteArray(c.hex)) << c.password;
}

TEST_F(AccessCodes, TheOlderFastFormIsTakenOnceAndRewrittenInTheSlowForm) {
  // Stored by an earlier version: SHA-256 of the salt text and the code.
  const char* oldFactory = "sha256$ab12$7dc8d54b31150c195f114b9f47885dccd1bb3d22de74c38a0588b47bbc0726a3";
  zeb::WritePrivateProfileString("Access", "FactoryCode", oldFactory, g_strInfoIni);
  zeb::ClearProfileCache();
  // A wrong code leaves it as it is.
  EXPECT_FALSE(zeb::CheckFactoryAccessCode("246811"));
  // The wrong code has to be tried first, because a right one replaces the stored text.
  EXPECT_TRUE(InfoBytes().contains(oldFactory));
  EXPECT_TRUE(zeb::CheckFactoryAccessCode("246810"));
  zeb::ClearProfileCache();
  const QByteArray info = InfoBytes();
  // The salt is part of the search text because the new prefix also contains "sha256$".
  EXPECT_FALSE(info.contains("sha256$ab12$"));
  EXPECT_TRUE(info.contains("FactoryCode=pbkdf2-sha256$100000$"));
  EXPECT_TRUE(zeb::CheckFactoryAccessCode("246810"));
  EXPECT_FALSE(zeb::CheckFactoryAccessCode("807970"));

  // The exit password: typed exactly, both of its keys are stored anew.
  zeb::WritePrivateProfileString(
      "Access", "ExitPassword", "sha256$c3$f3afb7d184515b809c38e6f24c57f7a77f374dbd3788c048b03a182938f4423f", g_strInfoIni);
  zeb::WritePrivateProfileString(
      "Access", "ExitPasswordUpper", "sha256$d4$2c7d4f19a68c1c50d357c45808df1bb65c136fbff61b60435a8846d0d5130260",
      g_strInfoIni);
  zeb::ClearProfileCache();
  EXPECT_FALSE(zeb::CheckExitPassword("harbour7"));
  // One exact entry is enough to renew both keys, since the upper-case spelling can be derived
  // from what was typed.
  EXPECT_TRUE(zeb::CheckExitPassword("Harbour7"));
  zeb::ClearProfileCache();
  EXPECT_FALSE(InfoBytes().contains("sha256$c3$"));
  EXPECT_FALSE(InfoBytes().contains("sha256$d4$"));
  EXPECT_TRUE(zeb::CheckExitPassword("Harbour7"));
  EXPECT_TRUE(zeb::CheckExitPassword("HARBOUR7"));
  EXPECT_FALSE(zeb::CheckExitPassword("harbour7"));
}

TEST(AccessCodesProgram, BuiltProgramHoldsNeitherDefaultInClear) {
  for (const char* file : {ZEB_BIN_DIR "/zeb"}) {
    QFile f(file);
    // Stops here if the program has not been built, as empty contents would pass the checks below.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file;
    const QByteArray bytes = f.readAll();
    EXPECT_FALSE(bytes.contains("807970")) << file;
    EXPECT_FALSE(bytes.contains("quorbelst")) << file;
    EXPECT_FALSE(bytes.contains("QUORBELST")) << file;
  }
}

}  // namespace
