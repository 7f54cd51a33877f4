#pragma once
// A test fixture around one file in a fresh temporary folder: put raw bytes in,
// read raw bytes back. Also the UTF-16LE helpers the text-file tests share.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>

namespace zeb::test {

inline std::string Utf16Le(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    out.push_back(static_cast<char>(c & 0xFF));
    out.push_back(static_cast<char>(c >> 8));
  }
  return out;
}

// UTF-16LE bytes of text, with the byte-order mark FF FE in front.
inline std::string Utf16File(std::u16string_view text) { return "\xFF\xFE" + Utf16Le(text); }

class TempFileTest : public ::testing::Test {
 protected:
  explicit TempFileTest(const char* name) : name_(name) {}
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(name_);
  }
  void Put(const std::string& bytes) {
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  std::optional<std::string> Bytes() const {
    QFile f(path_);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll().toStdString();
  }

  QTemporaryDir dir_;
  QString path_;

 private:
  const char* name_;
};

}  // namespace zeb::test
