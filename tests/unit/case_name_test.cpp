// The names parameterised cases are listed and filtered by.
#include "case_name.hpp"

#include <gtest/gtest.h>

#include <string>

namespace velomarch::case_names {
namespace {

// Every run of other characters, such as a space, a newline, an embedded NUL or the two bytes of a
// UTF-8 letter, becomes one underscore. Empty text becomes "empty", and the all-digit "42" gets a
// "number_" prefix.
TEST(CaseName, KeepsLettersAndDigitsAndJoinsEverythingElseIntoOneUnderscore) {
  const struct {
    std::string text;
    std::string name;
  } cases[] = {
      {"https://example.com/path", "https_example_com_path"},
      {"CmdOrCtrl+S", "CmdOrCtrl_S"},
      {" greet", "_greet"},
      {"greet\n", "greet_"},
      {std::string("nul\0in", 6), "nul_in"},
      {"caf\xC3\xA9", "caf_"},
      {"a__b", "a_b"},
      {"", "empty"},
      {"42", "number_42"},
      {"4.2", "4_2"},
  };
  for (const auto& c : cases) EXPECT_EQ(legal(c.text), c.name) << c.text;
}

TEST(CaseName, WideTextsAndNullTexts) {
  EXPECT_EQ(legal(L"\\\\?\\C:\\a\u00e9"), "_C_a_");
  EXPECT_EQ(legal(static_cast<const char*>(nullptr)), "null");
  EXPECT_EQ(legal(static_cast<const wchar_t*>(nullptr)), "null");
}

TEST(CaseName, LongTextsAreCut) {
  EXPECT_EQ(legal(std::string(200, 'x')), std::string(kMaxLength, 'x'));
  // The hundred dots collapse into a single underscore, which gives "_x".
  EXPECT_EQ(legal(std::string(100, '.') + "x"), "_x");
}

TEST(CaseName, OnlyTheLaterOfTwoLookAlikesCarriesItsIndex) {
  EXPECT_EQ(unique("a", 0), "a");
  EXPECT_EQ(unique("b", 1), "b");
  // A name already given earlier in the same run gets "_" and its index; "a_2" at index 3 meets
  // that earlier "a_2" and becomes "a_2_3".
  EXPECT_EQ(unique("a", 2), "a_2");
  EXPECT_EQ(unique("a_2", 3), "a_2_3");
  EXPECT_EQ(unique("a", 2), "a_2");  // asked again, the same answer
  // Index 0 starts the next instantiation, whose names are its own.
  EXPECT_EQ(unique("a", 0), "a");
  EXPECT_EQ(unique("a_2", 1), "a_2");
}

}  // namespace
}  // namespace velomarch::case_names
