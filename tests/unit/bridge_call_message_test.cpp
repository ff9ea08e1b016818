// The message transport's call message: what parses, and the parser's texts for what does not.
#include <gtest/gtest.h>

#include <string>

#include "bridge/call_message.hpp"
#include "bridge/json_reader.hpp"
#include "case_name.hpp"

namespace velomarch::bridge {
namespace {

// name becomes the test name, text is fed to parse_call_message, and expected is the exact error
// text.
struct FailureCase {
  std::string name;
  std::string text;
  std::string expected;
};

class MessageFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(MessageFailure, GivesTheParsersMessage) {
  auto m = parse_call_message(GetParam().text);
  ASSERT_FALSE(m.ok());
  EXPECT_EQ(m.error(), GetParam().expected);
}

// Every case ends with this tail of payload and invoke key, so each case differs from a valid
// message only in the field under test.
const std::string kTail = R"("payload":{},"__SHELL_INVOKE_KEY__":"k"})";

// Covers text that is not JSON, empty input, non-objects, each missing required field, wrong types
// in nested options, and callbacks outside u32: both -1 and 4294967296 fail, one past the largest
// value 4294967295.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageFailure,
    ::testing::Values(
        FailureCase{"NotJson", "{cmd:", "syntax error"}, FailureCase{"Empty", "", "incomplete JSON"},
        FailureCase{"NotAnObject", "[1]", "invalid type: sequence, expected struct CallMessage"},
        FailureCase{"AString", R"("x")", R"(invalid type: string "x", expected struct CallMessage)"},
        FailureCase{"NoCmd", R"({"callback":1,"error":2,)" + kTail, "missing field `cmd`"},
        FailureCase{"CmdNotText", R"({"cmd":5,"callback":1,"error":2,)" + kTail,
                    "invalid type: integer `5`, expected a string"},
        FailureCase{"NoCallback", R"({"cmd":"c","error":2,)" + kTail, "missing field `callback`"},
        FailureCase{"NegativeCallback", R"({"cmd":"c","callback":-1,"error":2,)" + kTail,
                    "invalid value: integer `-1`, expected u32"},
        FailureCase{"CallbackBeyondU32", R"({"cmd":"c","callback":4294967296,"error":2,)" + kTail,
                    "invalid value: integer `4294967296`, expected u32"},
        FailureCase{"CallbackAsText", R"({"cmd":"c","callback":"1","error":2,)" + kTail,
                    R"(invalid type: string "1", expected u32)"},
        FailureCase{"NoError", R"({"cmd":"c","callback":1,)" + kTail, "missing field `error`"},
        FailureCase{"OptionsNotObject", R"({"cmd":"c","callback":1,"error":2,"options":[],)" + kTail,
                    "invalid type: sequence, expected struct CallOptions"},
        FailureCase{"HeadersNotMap", R"({"cmd":"c","callback":1,"error":2,"options":{"headers":"h"},)" + kTail,
                    R"(invalid type: string "h", expected a map)"},
        FailureCase{"HeaderValueNotText", R"({"cmd":"c","callback":1,"error":2,"options":{"headers":{"a":1}},)" + kTail,
                    "invalid type: integer `1`, expected a string"},
        FailureCase{"BlockedNotBool",
                    R"({"cmd":"c","callback":1,"error":2,"options":{"customProtocolIpcBlocked":"yes"},)" + kTail,
                    R"(invalid type: string "yes", expected a boolean)"},
        FailureCase{"NoPayload", R"({"cmd":"c","callback":1,"error":2,"__SHELL_INVOKE_KEY__":"k"})",
                    "missing field `payload`"},
        FailureCase{"NoKey", R"({"cmd":"c","callback":1,"error":2,"payload":{}})",
                    "missing field `__SHELL_INVOKE_KEY__`"},
        FailureCase{"KeyNotText", R"({"cmd":"c","callback":1,"error":2,"payload":{},"__SHELL_INVOKE_KEY__":null})",
                    "invalid type: null, expected a string"}),
    [](const auto& info) { return info.param.name; });

// Unknown keys in options and at the top level are ignored, callback accepts the u32 maximum
// 4294967295, and error may be 0.
TEST(CallMessage, ReadsEveryFieldAndIgnoresOthers) {
  auto m =
      parse_call_message(R"({"cmd":"plugin:event|emit","callback":4294967295,"error":0,)"
                         R"("options":{"headers":{"Shell-Channel-Id":"7"},"customProtocolIpcBlocked":true,"other":1},)"
                         R"("payload":{"event":"x"},"__SHELL_INVOKE_KEY__":"abc","extra":[]})");
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m.value().cmd, "plugin:event|emit");
  EXPECT_EQ(m.value().callback, 4294967295u);
  EXPECT_EQ(m.value().error, 0u);
  EXPECT_EQ(m.value().options.headers, (wire::HeaderMap{{"Shell-Channel-Id", "7"}}));
  EXPECT_TRUE(m.value().options.custom_protocol_ipc_blocked);
  EXPECT_EQ(m.value().payload, (json::object{{"event", "x"}}));
  EXPECT_EQ(m.value().invoke_key, "abc");
}

TEST(CallMessage, OptionsMayBeAbsentOrNull) {
  // Options that are absent, null, empty, or have null headers all give empty headers and blocked
  // set to false.
  for (const std::string options : {"", R"("options":null,)", R"("options":{},)", R"("options":{"headers":null},)"}) {
    auto m = parse_call_message(R"({"cmd":"c","callback":1,"error":2,)" + options + kTail);
    ASSERT_TRUE(m.ok()) << options << m.error();
    EXPECT_TRUE(m.value().options.headers.empty());
    EXPECT_FALSE(m.value().options.custom_protocol_ipc_blocked);
  }
}

// The message is written as a JSON string, so its inner quotes become \" inside console.error.
TEST(CallMessage, TheConsoleScriptQuotesTheMessageAsJson) {
  EXPECT_EQ(console_error_script(R"(invalid type: string "x", expected a map)"),
            R"(console.error("invalid type: string \"x\", expected a map"))");
}

// What the page reads back must be JSON again: the parser's NaN and infinities never get through.
struct NumberCase {
  const char* text;
  const char* read;  // serialised, or the failure text
};

class JsonNumbers : public ::testing::TestWithParam<NumberCase> {};

// A successful read is compared by its serialisation, and a failure by its error text.
TEST_P(JsonNumbers, AreTheNumberWrittenOrRefused) {
  auto v = read_json(GetParam().text);
  EXPECT_EQ(v ? json::serialize(v.value()) : v.error(), GetParam().read);
}

// A zero with a huge exponent, a negative zero, and an underflow such as 1e-400 all read as 0 and
// serialise as 0E0. 1e308 still fits. 1e400, -1e400 and a nested 1E309 overflow, and each fails
// the whole read with "number out of range", even when the number sits deep inside an array.
INSTANTIATE_TEST_SUITE_P(Texts, JsonNumbers,
                         ::testing::Values(NumberCase{R"({"x":0e400})", R"({"x":0E0})"}, NumberCase{"-0e400", "0E0"},
                                           NumberCase{"0.000e500", "0E0"}, NumberCase{"[1,[0E999]]", "[1,[0E0]]"},
                                           NumberCase{"1e-400", "0E0"}, NumberCase{"1e308", "1E308"},
                                           NumberCase{R"({"x":1e400})", "number out of range"},
                                           NumberCase{"-1e400", "number out of range"},
                                           NumberCase{R"({"a":{"b":[2,1E309]}})", "number out of range"}),
                         case_names::by([](const NumberCase& c) { return std::string_view(c.text); }));

}  // namespace
}  // namespace velomarch::bridge
