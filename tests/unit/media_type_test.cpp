// Content-Type values as the custom-scheme transport reads them.
#include "bridge/media_type.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "case_name.hpp"

namespace velomarch::bridge {
namespace {

struct MediaTypeCase {
  std::string value;
  std::optional<std::string> type, subtype, text;  // nothing when the value is not a media type
};

class ParseMediaType : public ::testing::TestWithParam<MediaTypeCase> {};

TEST_P(ParseMediaType, SplitsTypeAndSubtypeAndKeepsTheText) {
  const MediaTypeCase& c = GetParam();
  const auto parsed = parse_media_type(c.value);
  ASSERT_EQ(parsed.has_value(), c.type.has_value()) << c.value;
  if (!parsed) return;
  EXPECT_EQ(parsed->type, *c.type);
  EXPECT_EQ(parsed->subtype, *c.subtype);
  EXPECT_EQ(parsed->text, *c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ParseMediaType,
    ::testing::Values(MediaTypeCase{"application/json", "application", "json", "application/json"},
                      MediaTypeCase{"Application/JSON", "Application", "JSON", "Application/JSON"},
                      MediaTypeCase{" application/json\t", "application", "json", "application/json"},
                      MediaTypeCase{"application/json; charset=utf-8", "application", "json",
                                    "application/json; charset=utf-8"},
                      MediaTypeCase{"application/json;", "application", "json", "application/json;"},
                      MediaTypeCase{R"(text/plain; a="q\"x")", "text", "plain", R"(text/plain; a="q\"x")"},
                      MediaTypeCase{"application/jsonx", "application", "jsonx", "application/jsonx"},
                      MediaTypeCase{"application/", {}, {}, {}}, MediaTypeCase{"json", {}, {}, {}},
                      MediaTypeCase{"", {}, {}, {}}, MediaTypeCase{"application/json x", {}, {}, {}},
                      MediaTypeCase{"application/json; x", {}, {}, {}}),
    case_names::by([](const MediaTypeCase& c) { return c.value; }));

TEST(MediaTypeIs, IgnoresCaseAndParameters) {
  const auto t = parse_media_type("Application/Json; charset=utf-8");
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->is("application", "json"));
  EXPECT_FALSE(t->is("application", "octet-stream"));
  EXPECT_FALSE(t->is("text", "json"));
}

}  // namespace
}  // namespace velomarch::bridge
