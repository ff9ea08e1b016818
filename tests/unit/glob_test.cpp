/*
 * Tests GlobPattern, where compile either gives a pattern or rejects an unclosed bracket set, and
 * matches tests the whole text case-sensitively, one code point at a time. The parameterised cases
 * cover literals, `*`, `?`, bracket sets with `!` negation, ranges, a leading `]`, and characters
 * that are special in regular expressions but literal here. A second suite checks UTF-8 handling.
 * The last test bounds the backtracking cost of a pattern with many stars.
 */
#include "core/glob.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

namespace velomarch {
namespace {

struct GlobCase {
  const char* pattern;
  const char* text;
  bool matches;
};

class GlobMatch : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobMatch, WholeTextCaseSensitive) {
  const auto& c = GetParam();
  auto g = GlobPattern::compile(c.pattern);
  // compile returns a value that tests false for an invalid pattern, so this assert stops the test
  // before the dereference on the next line.
  ASSERT_TRUE(g) << c.pattern;
  EXPECT_EQ(g->matches(c.text), c.matches) << c.pattern << " vs " << c.text;
}

// The wildcards spelt out: punctuation alone would leave only underscores.
std::string glob_case_name(const GlobCase& c) {
  std::string name;
  for (const char ch : std::string_view(c.pattern))
    name += ch == '*' ? " star " : ch == '?' ? " any " : std::string(1, ch);
  return name + " on " + c.text;
}

// `*.txt` fails on `a.txt.bak` because the match must reach the end of the text. `.`, `(`, `)` and
// `+` match only themselves. `[a-]` takes a trailing `-` literally and `[]]` takes a leading `]`
// literally.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlobMatch,
    ::testing::Values(GlobCase{"main", "main", true}, GlobCase{"main", "Main", false}, GlobCase{"main", "main2", false},
                      GlobCase{"main", "mai", false}, GlobCase{"main", "", false}, GlobCase{"", "", true},
                      GlobCase{"*", "", true}, GlobCase{"*", "a/b/c", true},
                      GlobCase{"https://*", "https://x.com/a/b", true}, GlobCase{"https://*", "http://x.com", false},
                      GlobCase{"mailto:*", "mailto:a@b", true}, GlobCase{"a*b*c", "aXXbYYc", true},
                      GlobCase{"a*b*c", "aXXbYY", false}, GlobCase{"*.txt", "a.txt.bak", false},
                      GlobCase{"?", "é", true}, GlobCase{"?", "ab", false}, GlobCase{"w?n", "win", true},
                      GlobCase{"[abc]x", "bx", true}, GlobCase{"[abc]x", "dx", false}, GlobCase{"[!abc]x", "dx", true},
                      GlobCase{"[!abc]x", "ax", false}, GlobCase{"[a-c]", "b", true}, GlobCase{"[a-c]", "B", false},
                      GlobCase{"[]]", "]", true}, GlobCase{"[a-]", "-", true}, GlobCase{"a.b", "aXb", false},
                      GlobCase{"(x)+", "(x)+", true}, GlobCase{"**", "anything", true}),
    case_names::by(glob_case_name));

// Characters are code points, also when a `*` backtracks over them; an invalid byte is one U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Utf8, GlobMatch,
    ::testing::Values(GlobCase{"*é", "aéé", true}, GlobCase{"*é?", "éaé", false}, GlobCase{"a*?", "aé", true},
                      GlobCase{"*z", "é\xFFz", true}, GlobCase{"?", "\xFF", true}, GlobCase{"??", "\xE2\x9C", true},
                      GlobCase{"\xEF\xBF\xBD", "\xFF", true}, GlobCase{"\xFF", "\xEF\xBF\xBD", true},
                      GlobCase{"caf\xC3\xA9", "caf\xC3\xA9", true}, GlobCase{"caf\xC3\xA9", "caf\xC3", false}),
    case_names::by(glob_case_name));

TEST(GlobCompile, UnclosedSetIsRejected) {
  EXPECT_FALSE(GlobPattern::compile("[abc"));
  EXPECT_FALSE(GlobPattern::compile("x[!"));
}

TEST(GlobMatch, ManyStarsStayFast) {
  // Backtracking over several stars must not explode on a near miss.
  auto g = GlobPattern::compile("*a*a*a*a*a*a*a*b");
  ASSERT_TRUE(g);
  // 5000 `a`s with no `b` can never match. Each star could split the text in many ways, so this
  // test relies on the matcher not trying every split.
  EXPECT_FALSE(g->matches(std::string(5000, 'a')));
}

}  // namespace
}  // namespace velomarch
