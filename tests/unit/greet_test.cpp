// The application's `greet` command: its reply, and every way its argument can be wrong.
#include <gtest/gtest.h>

#include "case_name.hpp"
#include "host/app_commands.hpp"

namespace velomarch {
namespace {

// The fixed tail of every greeting. A reply is `Hello, `, then the name, then this text.
const std::string kClosing = "! You've been greeted from the native side!";

// Every args text in this file is valid JSON. The bytes payload is built separately.
wire::CallBody json_args(std::string_view text) { return json::parse(json::string_view(text.data(), text.size())); }

// Turns an outcome into a string a test can compare. It gives the failure's JSON string, or a
// marker when the outcome succeeded or failed with a non-string, so a wrong kind of outcome shows
// up as a mismatch and not a crash.
std::string failure_text(const wire::CallOutcome& outcome) {
  const auto* failure = std::get_if<wire::CallOutcome::Failure>(&outcome.value);
  if (!failure) return "<not a failure>";
  if (!failure->value.is_string()) return "<failure is not a JSON string>";
  return std::string(failure->value.get_string());
}

// Gives the raw JSON text of a success, or a marker for any other outcome.
std::string success_json(const wire::CallOutcome& outcome) {
  const auto* ok = std::get_if<wire::CallOutcome::JsonSuccess>(&outcome.value);
  return ok ? ok->json_text : "<not a JSON success>";
}

struct GreetOk {
  const char* args;
  std::string name;        // as the page sent it
  // A case with a null reply_json leaves its exact escaping unchecked and compares only the
  // decoded greeting.
  const char* reply_json;  // nullptr: only check the decoded greeting
};

// Lets gtest print a case as its args text in failure messages.
std::ostream& operator<<(std::ostream& os, const GreetOk& c) { return os << c.args; }

class GreetSuccess : public ::testing::TestWithParam<GreetOk> {};

TEST_P(GreetSuccess, RepliesWithTheGreetingAsAJsonString) {
  const auto& c = GetParam();
  const auto outcome = run_app_command("greet", json_args(c.args));
  // run_app_command gives back nothing for names it does not handle, so this assert stops the test
  // before the dereference.
  ASSERT_TRUE(outcome);
  const std::string reply = success_json(*outcome);
  // The reply is decoded and compared as text, so this check holds however the encoder escapes
  // characters. Only reply_json pins the exact escaping.
  const json::value decoded = json::parse(reply);
  ASSERT_TRUE(decoded.is_string()) << reply;
  EXPECT_EQ(std::string(decoded.get_string()), "Hello, " + c.name + kClosing);
  if (c.reply_json) {
    EXPECT_EQ(reply, c.reply_json);
  }
}

// Escapes in the request are decoded before greeting and escaped again in the reply, so `say
// \"hi\"` comes back with the same escapes. A surrogate-pair escape must decode to the expected
// character. A NUL survives because the expected name is built with an explicit length of 9.
INSTANTIATE_TEST_SUITE_P(
    Names, GreetSuccess,
    ::testing::Values(GreetOk{R"({"name":"Ada"})", "Ada", R"("Hello, Ada! You've been greeted from the native side!")"},
                      GreetOk{R"({"name":""})", "", R"("Hello, ! You've been greeted from the native side!")"},
                      GreetOk{R"({"name":"say \"hi\""})", "say \"hi\"",
                              R"("Hello, say \"hi\"! You've been greeted from the native side!")"},
                      GreetOk{R"({"name":"back\\slash"})", "back\\slash",
                              R"("Hello, back\\slash! You've been greeted from the native side!")"},
                      GreetOk{R"({"name":"line\nbreak\ttab"})", "line\nbreak\ttab",
                              R"("Hello, line\nbreak\ttab! You've been greeted from the native side!")"},
                      GreetOk{R"({"name":"nul\u0000bell\u0007"})", std::string("nul\0bell\a", 9), nullptr},
                      GreetOk{R"({"name":"Zoë 日本 😀"})", "Zoë 日本 😀", nullptr},
                      GreetOk{R"({"name":"\ud83d\ude00"})", "😀", nullptr},
                      GreetOk{R"({"name":"</script><script>alert(1)</script>"})", "</script><script>alert(1)</script>",
                              nullptr},
                      // Further keys are ignored.
                      GreetOk{R"({"other":1,"name":"Ada","Name":5})", "Ada", nullptr},
                      // A duplicate key: the JSON reader keeps the last one.
                      GreetOk{R"({"name":"first","name":"second"})", "second", nullptr}),
    case_names::by([](const GreetOk& c) { return c.args; }));

TEST(Greet, ControlCharactersLeaveTheReplyAsValidEscapedJson) {
  const auto outcome = run_app_command("greet", json_args(R"({"name":"a\u0001b\u001fc"})"));
  ASSERT_TRUE(outcome);
  const std::string reply = success_json(*outcome);
  // Every byte of the reply must be at least 0x20, so 0x01 and 0x1f must appear as escapes, never
  // as raw bytes.
  for (char c : reply) EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << reply;
  EXPECT_EQ(std::string(json::parse(reply).get_string()),
            "Hello, a\x01"
            "b\x1f"
            "c" +
                kClosing);
}

struct GreetFail {
  // A null args means the call body is a RawBytes payload, not JSON.
  const char* args;  // nullptr: a bytes payload
  const char* reason;
};

std::ostream& operator<<(std::ostream& os, const GreetFail& c) { return os << (c.args ? c.args : "<bytes>"); }

class GreetFailure : public ::testing::TestWithParam<GreetFail> {};

TEST_P(GreetFailure, FailsWithTheInvalidArgsText) {
  const auto& c = GetParam();
  // The four bytes' content does not matter: the empty-bytes test below fails with the same text.
  const wire::CallBody body = c.args ? json_args(c.args) : wire::CallBody(wire::RawBytes{'n', 'a', 'm', 'e'});
  const auto outcome = run_app_command("greet", body);
  ASSERT_TRUE(outcome);
  // Every failure shares this prefix, which names the argument and the command.
  EXPECT_EQ(failure_text(*outcome), std::string("invalid args `name` for command `greet`: ") + c.reason);
}

// Anything that is not a JSON object holding `name` counts as a missing key, including arrays,
// strings, null and other scalars. Keys must match exactly, so `Name` and `name ` miss. A `name`
// of the wrong type gives a type message naming the JSON kind and, for numbers, the value as
// written: `1.0` stays `1.0` and a 20-digit integer is echoed whole.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, GreetFailure,
    ::testing::Values(
        GreetFail{nullptr, "command greet expected a value for key name but the IPC call used a bytes payload"},
        GreetFail{"{}", "command greet missing required key name"},
        GreetFail{R"({"Name":"Ada"})", "command greet missing required key name"},
        GreetFail{R"({"name ":"Ada"})", "command greet missing required key name"},
        GreetFail{R"(["Ada"])", "command greet missing required key name"},
        GreetFail{R"("Ada")", "command greet missing required key name"},
        GreetFail{"null", "command greet missing required key name"},
        GreetFail{"5", "command greet missing required key name"},
        GreetFail{"true", "command greet missing required key name"},
        GreetFail{R"({"name":null})", "invalid type: null, expected a borrowed string"},
        GreetFail{R"({"name":true})", "invalid type: boolean `true`, expected a borrowed string"},
        GreetFail{R"({"name":false})", "invalid type: boolean `false`, expected a borrowed string"},
        GreetFail{R"({"name":5})", "invalid type: integer `5`, expected a borrowed string"},
        GreetFail{R"({"name":-3})", "invalid type: integer `-3`, expected a borrowed string"},
        GreetFail{R"({"name":18446744073709551615})",
                  "invalid type: integer `18446744073709551615`, expected a borrowed string"},
        GreetFail{R"({"name":1.5})", "invalid type: floating point `1.5`, expected a borrowed string"},
        GreetFail{R"({"name":1.0})", "invalid type: floating point `1.0`, expected a borrowed string"},
        GreetFail{R"({"name":1e300})", "invalid type: floating point `1e300`, expected a borrowed string"},
        GreetFail{R"({"name":["Ada"]})", "invalid type: sequence, expected a borrowed string"},
        GreetFail{R"({"name":{"first":"Ada"}})", "invalid type: map, expected a borrowed string"}),
    case_names::by([](const GreetFail& c) { return c.args ? c.args : "bytes payload"; }));

// An empty RawBytes is not read as an empty JSON body. The payload kind alone decides the failure.
TEST(Greet, EmptyBytesPayloadIsStillABytesPayload) {
  const auto outcome = run_app_command("greet", wire::CallBody(wire::RawBytes{}));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(failure_text(*outcome),
            "invalid args `name` for command `greet`: command greet expected a value for key name but the IPC call "
            "used a bytes payload");
}

class NotAnAppCommand : public ::testing::TestWithParam<std::string> {};

// Any name other than `greet` gives back an empty result, not a failure outcome.
TEST_P(NotAnAppCommand, IsGivenBack) { EXPECT_FALSE(run_app_command(GetParam(), json_args(R"({"name":"Ada"})"))); }

// The name must be exactly `greet`. A different case, surrounding whitespace, a trailing NUL (kept
// in the string by the length 6) and a plugin prefix all miss.
INSTANTIATE_TEST_SUITE_P(Names, NotAnAppCommand,
                         ::testing::Values("Greet", "GREET", "greet ", " greet", "greet\n", "gree", "greets",
                                           std::string("greet\0", 6), "", "plugin:app|greet", "Plugin:window|title"),
                         case_names::by_text());

TEST(Greet, FailureLeavesLaterCallsUnaffected) {
  // This call only has to return an outcome. Its failure must leave nothing behind that changes
  // the next call.
  ASSERT_TRUE(run_app_command("greet", json_args("{}")));
  const auto outcome = run_app_command("greet", json_args(R"({"name":"Ada"})"));
  ASSERT_TRUE(outcome);
  EXPECT_EQ(json::parse(success_json(*outcome)).get_string(), "Hello, Ada" + kClosing);
}

}  // namespace
}  // namespace velomarch
