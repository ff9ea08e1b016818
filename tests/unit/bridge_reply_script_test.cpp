// Reply scripts of the message transport: the JSON.parse threshold, its escaping and its limit,
// and which replies a callback channel carries.
#include <gtest/gtest.h>

#include <string>

#include "bridge/channel_data_queue.hpp"
#include "bridge/reply_script.hpp"
#include "bridge/script_reply.hpp"
#include "bridge_fakes.hpp"
#include "case_name.hpp"

namespace velomarch::bridge {
namespace {

// A JSON text of exactly `size` bytes: an object or array padded with a string, or a string.
std::string json_of_size(char kind, std::size_t size) {
  if (kind == '"') return '"' + std::string(size - 2, 'x') + '"';
  if (kind == '{') return R"({"k":")" + std::string(size - 8, 'x') + R"("})";
  return R"([")" + std::string(size - 4, 'x') + R"("])";
}

std::string literal(wire::CallbackId id, const std::string& text) {
  return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(id) + ", " + text + ")";
}
std::string wrapped(wire::CallbackId id, const std::string& escaped) {
  return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(id) + ", JSON.parse('" + escaped + "'))";
}

struct ThresholdCase {
  char kind;
  std::size_t size;
  bool wrapped;
};

class JsonParseThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(JsonParseThreshold, OnlyObjectsAndArraysAbove10240BytesAreWrapped) {
  const std::string text = json_of_size(GetParam().kind, GetParam().size);
  ASSERT_EQ(text.size(), GetParam().size);
  EXPECT_EQ(reply_script(9, text), GetParam().wrapped ? wrapped(9, text) : literal(9, text));
}

INSTANTIATE_TEST_SUITE_P(Cases, JsonParseThreshold,
                         ::testing::Values(ThresholdCase{'{', 10240, false}, ThresholdCase{'{', 10241, true},
                                           ThresholdCase{'[', 10240, false}, ThresholdCase{'[', 10241, true},
                                           ThresholdCase{'"', 10241, false}, ThresholdCase{'"', 100000, false},
                                           ThresholdCase{'{', 8, false}),
                         case_names::by([](const ThresholdCase& c) {
                           const char* kind = c.kind == '{' ? "object" : c.kind == '[' ? "array" : "string";
                           return std::string(kind) + " " + std::to_string(c.size);
                         }));

TEST(ReplyScript, EscapesBackslashesAndSingleQuotesInsideJsonParse) {
  // {"k":"it's a \"q\" \\ path"} padded above the threshold.
  const std::string head = R"({"k":"it's a \"q\" \\ path)";
  const std::string text = head + std::string(10241, 'x') + R"("})";
  const std::string escaped = R"({"k":"it\'s a \\"q\\" \\\\ path)" + std::string(10241, 'x') + R"("})";
  EXPECT_EQ(reply_script(1, text), wrapped(1, escaped));
}

// Where a literal would read differently from JSON.parse (a "__proto__" key sets the prototype),
// even a small object goes through JSON.parse; other small texts stay literals.
struct ScriptValueCase {
  const char* name;
  const char* json;
  bool wrapped;
};

class ScriptValue : public ::testing::TestWithParam<ScriptValueCase> {};

TEST_P(ScriptValue, IsTheLiteralUnlessALiteralWouldReadDifferently) {
  const std::string text = GetParam().json;
  std::string escaped;
  append_escaped_single_quoted(escaped, text);
  EXPECT_EQ(script_value(text), GetParam().wrapped ? "JSON.parse('" + escaped + "')" : text);
  EXPECT_EQ(reply_script(7, text), GetParam().wrapped ? wrapped(7, escaped) : literal(7, text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptValue,
    ::testing::Values(ScriptValueCase{"PlainObject", R"({"a":1})", false},
                      ScriptValueCase{"ProtoKey", R"({"__proto__":{"x":1}})", true},
                      ScriptValueCase{"NestedProtoKey", R"([{"a":{"__proto__":null}}])", true},
                      ScriptValueCase{"EscapeThatCanSpellTheKey", R"({"__proto__":1})", true},
                      ScriptValueCase{"ProtoAsAStringValue", R"({"k":"it's __proto__"})", true},
                      ScriptValueCase{"TopLevelStringStaysLiteral", R"("__proto__")", false},
                      ScriptValueCase{"Number", "5", false}),
    case_names::by([](const ScriptValueCase& c) { return c.name; }));

TEST(ReplyScript, FallsBackToTheLiteralWhenTheEscapedTextWouldReachTheLimit) {
  // Each quote gains a backslash: 10,244 bytes become 20,484. The real limit is 2^30 - 2.
  const std::string text = "[\"" + std::string(10240, '\'') + "\"]";
  std::string escaped = "[\"";
  for (int i = 0; i < 10240; ++i) escaped += "\\'";
  escaped += "\"]";
  EXPECT_EQ(reply_script(1, text, 20485), wrapped(1, escaped));
  EXPECT_EQ(reply_script(1, text, 20484), literal(1, text));
  EXPECT_EQ(kMaxEscapedJsonLength, 1073741822u);
}

TEST(ReplyScript, BytesAreAJsonArrayOfNumbers) {
  EXPECT_EQ(bytes_as_json_array(wire::RawBytes{}), "[]");
  EXPECT_EQ(bytes_as_json_array(wire::RawBytes{0, 7, 255}), "[0,7,255]");
}

// Step 8 of the message transport: which outcome goes how.
struct TransportCase {
  std::string name;
  wire::CallOutcome outcome;
  bool channel_allowed;
  std::string expected;
  std::size_t parked;  // bodies left in the queue for a fetch
};

class MessageReply : public ::testing::TestWithParam<TransportCase> {};

TEST_P(MessageReply, UsesAChannelOnlyForObjectsArraysAndBytesWhenAllowed) {
  auto webview = std::make_shared<testing::FakeWebview>();
  auto queue = std::make_shared<ChannelDataQueue>();
  deliver_by_script({webview, queue, 1, 2, GetParam().channel_allowed}, GetParam().outcome);
  EXPECT_EQ(webview->evaluated(), std::vector<std::string>{GetParam().expected});
  EXPECT_EQ(queue->size(), GetParam().parked);
}

const std::string kBig = json_of_size('{', 10241);
const std::string kFetch0 =
    "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null, { headers: { 'Shell-Channel-Id': '0' } "
    "})"
    ".then((response) => window.__SHELL_INTERNALS__.runCallback(1, response)).catch(console.error)";

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageReply,
    ::testing::Values(
        TransportCase{"SmallObjectInline", wire::CallOutcome::ok_json(R"({"a":1})"), true, literal(1, R"({"a":1})"), 0},
        TransportCase{"BigObjectFetched", wire::CallOutcome::ok_json(kBig), true, kFetch0, 1},
        TransportCase{"BigObjectBlockedWrapped", wire::CallOutcome::ok_json(kBig), false, wrapped(1, kBig), 0},
        TransportCase{"StringNeverOnAChannel", wire::CallOutcome::ok_json(json_of_size('"', 9000)), true,
                      literal(1, json_of_size('"', 9000)), 0},
        TransportCase{"NumberPlain", wire::CallOutcome::ok_json("42"), true, literal(1, "42"), 0},
        TransportCase{"BytesOnAChannel", wire::CallOutcome::ok_bytes({1, 2, 3}), true,
                      literal(1, "new Uint8Array([1,2,3]).buffer"), 0},
        TransportCase{"BytesBlockedAsArray", wire::CallOutcome::ok_bytes({1, 2, 3}), false, literal(1, "[1,2,3]"), 0},
        TransportCase{"FailureOnTheErrorId", wire::CallOutcome::fail("it's \"bad\""), true,
                      literal(2, R"("it's \"bad\"")"), 0},
        TransportCase{"FailureValue", wire::CallOutcome::fail_value(json::object{{"code", 3}}), true,
                      literal(2, R"({"code":3})"), 0}),
    [](const auto& info) { return info.param.name; });

TEST(MessageReply, AGoneWebviewLosesTheReply) {
  auto queue = std::make_shared<ChannelDataQueue>();
  std::weak_ptr<shell::Webview> gone;
  {
    auto webview = std::make_shared<testing::FakeWebview>();
    gone = webview;
  }
  deliver_by_script({gone, queue, 1, 2, true}, wire::CallOutcome::ok_json(kBig));
  EXPECT_EQ(queue->size(), 0u);
}

}  // namespace
}  // namespace velomarch::bridge

namespace velomarch::bridge {
namespace {

// The escaping works eight bytes at a time; every position of a special byte in and around a
// word must come out like the byte-by-byte rule.
TEST(ReplyScript, EscapingMatchesTheByteRuleAtEveryPosition) {
  for (std::size_t length = 0; length <= 20; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      for (char special : {'\\', '\'', '"', '\x80', '\n', '\r', '\xE2'}) {
        std::string text(length, 'a');
        text[at] = special;
        text[length - 1 - at] = special == '\\' ? '\'' : '\\';
        std::string expected;
        for (char c : text) {
          if (c == '\n' || c == '\r') {
            expected += c == '\n' ? "\\n" : "\\r";
            continue;
          }
          if (c == '\\' || c == '\'') expected += '\\';
          expected += c;
        }
        std::string out = "prefix";
        append_escaped_single_quoted(out, text);
        EXPECT_EQ(out, "prefix" + expected) << length << " " << at;
      }
    }
  }
}

// A literal may not hold a raw line terminator; U+2028 and U+2029 are escaped wherever they fall
// against the eight-byte words.
TEST(ReplyScript, LineSeparatorsAreEscapedAtEveryPosition) {
  for (const std::string_view separator : {"\u2028", "\u2029"}) {
    const std::string escape = separator == "\u2028" ? "\\u2028" : "\\u2029";
    for (std::size_t at = 0; at <= 12; ++at) {
      const std::string text = std::string(at, 'a') + std::string(separator) + "bcdefghij";
      std::string out;
      append_escaped_single_quoted(out, text);
      EXPECT_EQ(out, std::string(at, 'a') + escape + "bcdefghij") << at;
    }
  }
  std::string out;
  append_escaped_single_quoted(out, "\xE2\x80\xAA \xE2\x80 \xE2");  // other E2 sequences stay
  EXPECT_EQ(out, "\xE2\x80\xAA \xE2\x80 \xE2");
}

// Pretty-printed JSON above the JSON.parse threshold: the line feeds between its tokens are
// written as escapes, so the script stays one valid string literal.
TEST(ReplyScript, LargeRepliesWithLineFeedsStayOneLiteral) {
  std::string json = "[\n";
  while (json.size() <= kJsonParseThreshold) json += "  \"it's\",\r\n";
  json += "  \"\u2028\"\n]";
  const std::string script = reply_script(7, json);
  ASSERT_TRUE(script.starts_with("window.__SHELL_INTERNALS__.runCallback(7, JSON.parse('")) << script.substr(0, 80);
  EXPECT_EQ(script.find('\n'), std::string::npos);
  EXPECT_EQ(script.find('\r'), std::string::npos);
  EXPECT_EQ(script.find("\u2028"), std::string::npos);
  EXPECT_NE(script.find("[\\n  \"it\\'s\",\\r\\n"), std::string::npos);
  EXPECT_TRUE(script.ends_with("\"\\u2028\"\\n]'))"));
}

}  // namespace
}  // namespace velomarch::bridge
