// ASCII case and classes: only the 52 letters change case, every other byte (non-ASCII ones
// included) stays as it is, whatever the C library's locale says.
#include "core/ascii.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"
#include "turkish_locale.hpp"

namespace velomarch::ascii {
namespace {

struct Folded {
  std::string_view text, lower, upper;
};

class AsciiCase : public ::testing::TestWithParam<Folded> {};

TEST_P(AsciiCase, ChangesOnlyAsciiLetters) {
  EXPECT_EQ(to_lower(GetParam().text), GetParam().lower);
  EXPECT_EQ(to_upper(GetParam().text), GetParam().upper);
  EXPECT_TRUE(iequals(GetParam().text, GetParam().lower));
  EXPECT_TRUE(iequals(GetParam().upper, GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, AsciiCase,
    ::testing::Values(Folded{"", "", ""}, Folded{"Content-Type", "content-type", "CONTENT-TYPE"},
                      Folded{"az@[`{AZ09", "az@[`{az09", "AZ@[`{AZ09"},
                      // UTF-8 É and é, Latin-1 É and é, the Turkish dotted/dotless I: all left alone.
                      Folded{"\xC3\x89\xC3\xA9", "\xC3\x89\xC3\xA9", "\xC3\x89\xC3\xA9"},
                      Folded{"x\xC9\xE9", "x\xC9\xE9", "X\xC9\xE9"}, Folded{"i\xDD\xFDI", "i\xDD\xFDi", "I\xDD\xFDI"},
                      Folded{std::string_view("A\0b", 3), std::string_view("a\0b", 3), std::string_view("A\0B", 3)}),
    case_names::by([](const Folded& c) { return c.lower; }));

TEST(Ascii, IequalsComparesLengthAndNonLettersExactly) {
  EXPECT_FALSE(iequals("Shift", "Shif"));
  EXPECT_FALSE(iequals("@", "`"));  // 0x40 and 0x60 differ by the case bit but are no letters
  EXPECT_FALSE(iequals("[", "{"));
  EXPECT_FALSE(iequals("\xC9", "\xE9"));  // Latin-1 capital and small e-acute
  EXPECT_FALSE(iequals("I", "\xFD"));
}

TEST(Ascii, ClassesHoldOnlyAsciiCharacters) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    const bool letter = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
    const bool digit = b >= '0' && b <= '9';
    EXPECT_EQ(is_alpha(c), letter) << b;
    EXPECT_EQ(is_digit(c), digit) << b;
    EXPECT_EQ(is_alnum(c), letter || digit) << b;
    if (!letter) {
      EXPECT_EQ(to_lower(c), c) << b;
      EXPECT_EQ(to_upper(c), c) << b;
    }
  }
}

TEST(Ascii, IgnoresTheCLibrarysLocale) {
  const testing::TurkishLocale turkish;
  ASSERT_TRUE(turkish.active()) << testing::TurkishLocale::kName << " is missing: scripts/setup.sh generates it";
  EXPECT_EQ(to_upper("i"), "I");
  EXPECT_EQ(to_lower("I"), "i");
  EXPECT_TRUE(iequals("SHIFT", "shift"));
  EXPECT_EQ(to_upper("\xE9"), "\xE9");
}

}  // namespace
}  // namespace velomarch::ascii
