// Taking typed arguments out of a call body, and the texts the page gets when that fails.
#include "shell/command_args.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "case_name.hpp"

namespace velomarch {
namespace {

// Parses the body text as JSON. Every body given to it below is well-formed, including the empty
// object and the bare arrays, so each case varies only in whether key `v` is there and what kind
// of value it holds.
wire::CallBody args(std::string_view text) { return json::parse(json::string_view(text.data(), text.size())); }

// Builds the full text the page gets. `v` and `cmd` are the key and command that error_of passes,
// so each case needs only the reason after the colon. For example, "invalid type: null, expected
// i32" becomes "invalid args `v` for command `cmd`: invalid type: null, expected i32".
std::string wrapped(std::string_view reason) { return "invalid args `v` for command `cmd`: " + std::string(reason); }

// Each instantiation is a plain function, so one function-pointer field in ErrorCase can cover
// every target type.
template <class T>
std::string error_of(const char* body) {
  auto r = extract_arg<T>(args(body), "cmd", "v");
  // A case that wrongly succeeds yields "<ok>". The comparison then fails with a readable value
  // instead of reading an error that is not there.
  return r ? "<ok>" : r.error();
}

// Each type's exact limit must pass. uint64 max 18446744073709551615 must come through as an
// unsigned integer, not as a float.
TEST(ExtractInteger, InRangeValues) {
  EXPECT_EQ(*extract_arg<std::int32_t>(args(R"({"v":-2147483648})"), "cmd", "v"), -2147483648);
  EXPECT_EQ(*extract_arg<std::uint8_t>(args(R"({"v":255})"), "cmd", "v"), 255);
  EXPECT_EQ(*extract_arg<std::int64_t>(args(R"({"v":9223372036854775807})"), "cmd", "v"),
            std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(*extract_arg<std::uint64_t>(args(R"({"v":18446744073709551615})"), "cmd", "v"),
            std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(*extract_arg<std::uint32_t>(args(R"({"v":0})"), "cmd", "v"), 0u);
}

// Holds a typed extractor together with the body it runs on and the reason it must give, so a
// single parameter type serves every target type.
struct ErrorCase {
  std::string (*extract)(const char*);
  const char* body;
  const char* reason;
};

// Lets gtest print a failing case as "body -> reason" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const ErrorCase& c) { return os << c.body << " -> " << c.reason; }

class ExtractError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ExtractError, NamesKeyCommandAndReason) {
  // Compares the whole wrapped text, so both the key and command prefix and the reason must match.
  EXPECT_EQ(GetParam().extract(GetParam().body), wrapped(GetParam().reason));
}

// The same body fails for several types: what the reason expects tells them apart.
std::string error_case_name(const ErrorCase& c) {
  const std::string_view reason = c.reason;
  const auto comma = reason.rfind(", ");
  // The name is the body plus the part of the reason after its last ", ". For example, `{"v":256}`
  // with "..., expected u8" gives `{"v":256} expected u8`. The missing-key reason has no comma, so
  // the whole reason is used.
  return std::string(c.body) + " " + std::string(comma == reason.npos ? reason : reason.substr(comma + 2));
}

// One past a type's limit on either side gives "invalid value". Any other kind gives "invalid
// type", including 5.0 for i64 even though it has no fraction.
INSTANTIATE_TEST_SUITE_P(
    Integers, ExtractError,
    ::testing::Values(
        ErrorCase{error_of<std::uint8_t>, R"({"v":256})", "invalid value: integer `256`, expected u8"},
        ErrorCase{error_of<std::int8_t>, R"({"v":-129})", "invalid value: integer `-129`, expected i8"},
        ErrorCase{error_of<std::int32_t>, R"({"v":2147483648})", "invalid value: integer `2147483648`, expected i32"},
        ErrorCase{error_of<std::int64_t>, R"({"v":9223372036854775808})",
                  "invalid value: integer `9223372036854775808`, expected i64"},
        ErrorCase{error_of<std::uint32_t>, R"({"v":-3})", "invalid value: integer `-3`, expected u32"},
        ErrorCase{error_of<std::uint64_t>, R"({"v":-1})", "invalid value: integer `-1`, expected u64"},
        ErrorCase{error_of<std::uint16_t>, R"({"v":65536})", "invalid value: integer `65536`, expected u16"},
        ErrorCase{error_of<std::int64_t>, R"({"v":5.0})", "invalid type: floating point `5.0`, expected i64"},
        ErrorCase{error_of<std::uint32_t>, R"({"v":1.5})", "invalid type: floating point `1.5`, expected u32"},
        // Beyond u64 the JSON number is a float.
        ErrorCase{error_of<std::uint64_t>, R"({"v":18446744073709551616})",
                  "invalid type: floating point `1.8446744073709552e19`, expected u64"},
        ErrorCase{error_of<std::int32_t>, R"({"v":"5"})", R"(invalid type: string "5", expected i32)"},
        ErrorCase{error_of<std::int32_t>, R"({"v":null})", "invalid type: null, expected i32"},
        ErrorCase{error_of<std::int32_t>, R"({"v":true})", "invalid type: boolean `true`, expected i32"},
        ErrorCase{error_of<std::int32_t>, R"({"v":[1]})", "invalid type: sequence, expected i32"},
        ErrorCase{error_of<std::int32_t>, R"({})", "command cmd missing required key v"}),
    case_names::by(error_case_name));

// With an optional, a present value of the wrong kind still fails with the inner type's reason.
// json::value takes any value but still fails on a missing key or an array body.
INSTANTIATE_TEST_SUITE_P(
    OtherTypes, ExtractError,
    ::testing::Values(
        ErrorCase{error_of<std::string>, R"({"v":1})", "invalid type: integer `1`, expected a string"},
        ErrorCase{error_of<std::string_view>, R"({"v":{}})", "invalid type: map, expected a borrowed string"},
        ErrorCase{error_of<bool>, R"({"v":1})", "invalid type: integer `1`, expected a boolean"},
        ErrorCase{error_of<bool>, R"({"v":"true"})", R"(invalid type: string "true", expected a boolean)"},
        ErrorCase{error_of<double>, R"({"v":"1.5"})", R"(invalid type: string "1.5", expected f64)"},
        ErrorCase{error_of<float>, R"({"v":null})", "invalid type: null, expected f32"},
        ErrorCase{error_of<json::value>, R"({"w":1})", "command cmd missing required key v"},
        ErrorCase{error_of<json::value>, R"([1,2])", "command cmd missing required key v"},
        ErrorCase{error_of<std::vector<std::string>>, R"({"v":"a"})",
                  R"(invalid type: string "a", expected a sequence)"},
        ErrorCase{error_of<std::vector<std::string>>, R"({"v":["a",2]})",
                  "invalid type: integer `2`, expected a string"},
        ErrorCase{error_of<std::optional<std::string>>, R"({"v":true})",
                  "invalid type: boolean `true`, expected a string"},
        ErrorCase{error_of<std::optional<std::uint8_t>>, R"({"v":-1})", "invalid value: integer `-1`, expected u8"}),
    case_names::by(error_case_name));

// The integer 3 is accepted as the double 3.0. For json::value, nested structure and a plain null
// both come back as values. An empty array gives an empty vector.
TEST(ExtractValues, ConvertWhatFits) {
  EXPECT_EQ(*extract_arg<std::string>(args(R"({"v":"x"})"), "cmd", "v"), "x");
  EXPECT_EQ(*extract_arg<bool>(args(R"({"v":false})"), "cmd", "v"), false);
  EXPECT_EQ(*extract_arg<double>(args(R"({"v":3})"), "cmd", "v"), 3.0);
  EXPECT_EQ(*extract_arg<double>(args(R"({"v":-2.5})"), "cmd", "v"), -2.5);
  EXPECT_EQ(*extract_arg<float>(args(R"({"v":0.5})"), "cmd", "v"), 0.5f);
  EXPECT_EQ(json::serialize(*extract_arg<json::value>(args(R"({"v":{"a":[1,null]}})"), "cmd", "v")),
            R"({"a":[1,null]})");
  EXPECT_EQ(json::serialize(*extract_arg<json::value>(args(R"({"v":null})"), "cmd", "v")), "null");
  EXPECT_THAT(*extract_arg<std::vector<std::string>>(args(R"({"v":["a","b"]})"), "cmd", "v"),
              ::testing::ElementsAre("a", "b"));
  EXPECT_TRUE(extract_arg<std::vector<int>>(args(R"({"v":[]})"), "cmd", "v")->empty());
}

// An absent key, a null, or an array body with no keys all give nullopt rather than an error. This
// differs from json::value, which fails on the same array body.
TEST(ExtractOptional, AbsentOrNullIsNothing) {
  EXPECT_EQ(*extract_arg<std::optional<std::string>>(args(R"({})"), "cmd", "v"), std::nullopt);
  EXPECT_EQ(*extract_arg<std::optional<std::string>>(args(R"({"v":null})"), "cmd", "v"), std::nullopt);
  EXPECT_EQ(*extract_arg<std::optional<std::string>>(args(R"(["v"])"), "cmd", "v"), std::nullopt);
  EXPECT_EQ(*extract_arg<std::optional<std::string>>(args(R"({"v":"x"})"), "cmd", "v"), "x");
  EXPECT_EQ(*extract_arg<std::optional<std::int32_t>>(args(R"({"v":7})"), "cmd", "v"), 7);
}

// A raw-bytes body is refused even for an optional or a json::value. The reason names both the
// command and the key.
TEST(ExtractBytesPayload, FailsForEveryKind) {
  const wire::CallBody bytes = wire::RawBytes{1, 2, 3};
  const std::string expected = wrapped("command cmd expected a value for key v but the IPC call used a bytes payload");
  EXPECT_EQ(extract_arg<std::string>(bytes, "cmd", "v").error(), expected);
  EXPECT_EQ(extract_arg<std::optional<std::string>>(bytes, "cmd", "v").error(), expected);
  EXPECT_EQ(extract_arg<json::value>(bytes, "cmd", "v").error(), expected);
}

// A converter of the kind extensions bring for their own argument types.
Result<std::string> event_name(const json::value& v) {
  // Runs the stock string converter first, so a non-string gets the usual "expected a string"
  // reason before the character rule is applied.
  auto s = ArgConverter<std::string>{}(v);
  if (!s) return s;
  for (char c : *s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '/' && c != ':' && c != '_')
      return Error{"Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."};
  return s;
}

// The custom converter's own message gets the same key and command wrapper as a stock reason. A
// missing key still gives the stock missing-key reason. An optional with the key absent gives
// nullopt, while a present bad name fails.
TEST(ExtractCustom, ConverterFailureLandsInTheSameWrapper) {
  EXPECT_EQ(*extract_arg<std::string>(args(R"({"event":"shell://drag"})"), "listen", "event", event_name),
            "shell://drag");
  EXPECT_EQ(extract_arg<std::string>(args(R"({"event":"bad name"})"), "listen", "event", event_name).error(),
            "invalid args `event` for command `listen`: Event name must include only alphanumeric characters, `-`, "
            "`/`, `:` and `_`.");
  EXPECT_EQ(extract_arg<std::string>(args(R"({"event":3})"), "listen", "event", event_name).error(),
            "invalid args `event` for command `listen`: invalid type: integer `3`, expected a string");
  EXPECT_EQ(extract_arg<std::string>(args(R"({})"), "listen", "event", event_name).error(),
            "invalid args `event` for command `listen`: command listen missing required key event");
  EXPECT_EQ(*extract_arg<std::optional<std::string>>(args(R"({})"), "listen", "event", event_name), std::nullopt);
  EXPECT_FALSE(extract_arg<std::optional<std::string>>(args(R"({"event":"a b"})"), "listen", "event", event_name));
}

// Holds a double together with the exact text its description must contain.
struct FloatCase {
  double value;
  const char* text;
};

std::ostream& operator<<(std::ostream& os, const FloatCase& c) { return os << c.text; }

class FloatDescription : public ::testing::TestWithParam<FloatCase> {};

// The expected text uses the shortest digits that read back to the same double, and whole values
// keep ".0". Exponent form starts at 1e16 and below 1e-5: 1e15 is written in full, 1e16 is "1e16",
// 1e-5 is "0.00001" and 1e-6 is "1e-6".
TEST_P(FloatDescription, ShortestDigitsInTheErrorLayout) {
  EXPECT_EQ(describe_unexpected(json::value(GetParam().value)),
            "floating point `" + std::string(GetParam().text) + "`");
}

INSTANTIATE_TEST_SUITE_P(
    Values, FloatDescription,
    ::testing::Values(FloatCase{1.5, "1.5"}, FloatCase{1.0, "1.0"}, FloatCase{-2.5, "-2.5"}, FloatCase{100.0, "100.0"},
                      FloatCase{0.0, "0.0"}, FloatCase{-0.0, "-0.0"}, FloatCase{0.1, "0.1"}, FloatCase{1e300, "1e300"},
                      FloatCase{1e15, "1000000000000000.0"}, FloatCase{1e16, "1e16"}, FloatCase{1.5e16, "1.5e16"},
                      FloatCase{123456.789, "123456.789"}, FloatCase{1e-5, "0.00001"}, FloatCase{1e-6, "1e-6"},
                      FloatCase{1.2345e-5, "0.000012345"}, FloatCase{1.5e-7, "1.5e-7"}, FloatCase{5e-324, "5e-324"},
                      FloatCase{1.7976931348623157e308, "1.7976931348623157e308"}, FloatCase{-1e-300, "-1e-300"},
                      FloatCase{0.30000000000000004, "0.30000000000000004"},
                      FloatCase{std::numeric_limits<double>::infinity(), "inf"}, FloatCase{NAN, "NaN"}),
    case_names::by([](const FloatCase& c) {
      // A leading minus is spelled out, so "-0.0" names its case "minus 0.0". Every other
      // character is passed to case_names::by unchanged.
      return c.text[0] == '-' ? std::string("minus ") + (c.text + 1) : std::string(c.text);
    }));

// Scalars carry their value in backticks, arrays and objects give only "sequence" or "map", and
// strings are double-quoted with an apostrophe left as is. uint64 max is shown in full.
TEST(Describe, EveryJsonKind) {
  EXPECT_EQ(describe_unexpected(nullptr), "null");
  EXPECT_EQ(describe_unexpected(true), "boolean `true`");
  EXPECT_EQ(describe_unexpected(std::int64_t{-3}), "integer `-3`");
  EXPECT_EQ(describe_unexpected(std::uint64_t{18446744073709551615u}), "integer `18446744073709551615`");
  EXPECT_EQ(describe_unexpected(json::array{}), "sequence");
  EXPECT_EQ(describe_unexpected(json::object{}), "map");
  EXPECT_EQ(describe_unexpected(json::string("it's")), R"(string "it's")");
}

TEST(Describe, StringsAreDebugQuoted) {
  EXPECT_EQ(describe_unexpected(json::string("a\"b\\c\nd\te\rf")), R"(string "a\"b\\c\nd\te\rf")");
  EXPECT_EQ(describe_unexpected(json::string(std::string("\0\x07\x7f", 3))), R"(string "\0\u{7}\u{7f}")");
  EXPECT_EQ(describe_unexpected(json::string("Zoë 日本 😀")), R"(string "Zoë 日本 😀")");
  EXPECT_EQ(describe_unexpected(json::string("nb\u00a0sp\u200bzw\u0301")), R"(string "nb\u{a0}sp\u{200b}zw\u{301}")");
}

TEST(Describe, NegativeZeroFromTheWire) {
  // A page that sends -0 gets whichever kind the JSON reader produced; both read sensibly.
  const std::string d = describe_unexpected(json::parse("-0"));
  EXPECT_TRUE(d == "integer `0`" || d == "floating point `-0.0`") << d;
}

}  // namespace
}  // namespace velomarch
