// Our JSON string quoting must write what Boost.JSON's serializer writes, byte for byte.
#include "core/json.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

namespace velomarch {
namespace {

std::string serialized(std::string_view text) { return json::serialize(json::string_view(text.data(), text.size())); }

TEST(JsonQuote, EveryByteAsTheSerializerWritesIt) {
  for (int b = 0; b < 256; ++b) {
    const std::string text = std::string("a") + static_cast<char>(b) + "z";
    EXPECT_EQ(json_quote(text), serialized(text)) << "byte " << b;
  }
}

class JsonQuoteText : public ::testing::TestWithParam<std::string> {};

TEST_P(JsonQuoteText, AsTheSerializerWritesIt) { EXPECT_EQ(json_quote(GetParam()), serialized(GetParam())); }

INSTANTIATE_TEST_SUITE_P(Texts, JsonQuoteText,
                         ::testing::Values("", "Ada Lovelace", "\"", "\\\\", "it's \"quoted\"\n\ttabbed\r\x01\x1f\x7f",
                                           "caf\xC3\xA9 \xF0\x9F\x98\x80", "bad \xFF byte", std::string("nul\0in", 6),
                                           "</script>"),
                         case_names::by_text());

TEST(JsonEscaped, AppendsTheInsideOfTheLiteral) {
  std::string out = "[\"";
  append_json_escaped(out, "a\"b\\c\n");
  EXPECT_EQ(out, "[\"a\\\"b\\\\c\\n");
}

}  // namespace
}  // namespace velomarch
