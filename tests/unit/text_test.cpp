#include "core/text.hpp"

#include <gtest/gtest.h>

namespace velomarch {
namespace {

TEST(PercentDecode, DecodesEveryEscapeAndKeepsBrokenOnes) {
  EXPECT_EQ(percent_decode("plugin%3Awindow%7Ctitle"), "plugin:window|title");
  EXPECT_EQ(percent_decode("a%2"), "a%2");
  EXPECT_EQ(percent_decode("%zz%41"), "%zzA");
  EXPECT_EQ(percent_decode("%e2%9C%93"), "\xE2\x9C\x93");
}

TEST(RepairUtf8, InvalidBytesBecomeReplacementCharacters) {
  EXPECT_EQ(repair_utf8("ok"), "ok");
  EXPECT_EQ(repair_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(repair_utf8("\xE2\x9C"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(repair_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
  EXPECT_EQ(repair_utf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                    // overlong
}

TEST(EscapeSingleQuoted, EscapesBackslashesAndSingleQuotesOnly) {
  EXPECT_EQ(escape_single_quoted(R"({"a":"it's \"x\" \\ y"})"), R"({"a":"it\'s \\"x\\" \\\\ y"})");
}

TEST(VisibleAscii, AllowsTabsAndSpacesButNotControlsOrHighBytes) {
  EXPECT_TRUE(is_visible_ascii_or_tab("abc DEF\t~!"));
  EXPECT_FALSE(is_visible_ascii_or_tab("a\nb"));
  EXPECT_FALSE(is_visible_ascii_or_tab("caf\xC3\xA9"));
  EXPECT_FALSE(is_visible_ascii_or_tab(std::string("a\x7F", 2)));
}

}  // namespace
}  // namespace velomarch
