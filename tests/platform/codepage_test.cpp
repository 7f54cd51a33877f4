/*
 * Pins narrow strings to UTF-8 in both directions and checks that conversion replaces only
 * malformed input.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, NarrowIsUtf8) {
  EXPECT_EQ(zeb::GetACP(), zeb::kUtf8CodePage);
  const QString text = QString::fromUtf16(u"A\u00E9\u4E2D\U0001F600");
  const std::string bytes = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
  EXPECT_EQ(zeb::ToNarrow(text), bytes);
  EXPECT_EQ(zeb::NarrowSize(text), bytes.size());
  EXPECT_EQ(zeb::FromNarrow(bytes), text);
}

TEST(CodePage, OnlyInvalidInputIsReplaced) {
  const char16_t loneHigh[] = {u'a', 0xD800, u'b', 0};
  const char16_t loneLow[] = {0xDC00, 0};
  EXPECT_EQ(zeb::ToNarrow(QStringView(loneHigh)), "a#b");
  EXPECT_EQ(zeb::ToNarrow(QStringView(loneLow)), "#");
  // The literal is split because a hex escape takes in every hex digit after it, and b is one.
  EXPECT_EQ(zeb::FromNarrow("a\xFF" "b"), QString::fromUtf16(u"a\uFFFDb"));
}

}  // namespace
