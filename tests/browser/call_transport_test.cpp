// How a page call travels: the custom-scheme request and its reply, the message transport after
// the scheme fails, the queue before the call function exists, and calls that never settle.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "support/bridge_page.hpp"

namespace velomarch::browser_test {
namespace {

// Turns the received body bytes into a string for comparison; constructing from the byte range
// keeps embedded zero bytes.
std::string text(const wire::RawBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Settles the promise into a plain record the test can compare.
std::string settled(const std::string& call) {
  // Success becomes { resolved: value } and failure { rejected: reason }. JSON turns an
  // ArrayBuffer into {}, so it is first made into an array of its bytes; bytes 0, 1, 255 give
  // [0,1,255].
  return "(" + call +
         ").then((value) => ({ resolved: value instanceof ArrayBuffer ? Array.from(new Uint8Array(value)) : value "
         "}), " +
         "(failure) => ({ rejected: failure }))";
}

// By default the fake native side answers with the command key it saw, so a promise that resolves
// with the percent-encoded key (':' as %3A, '|' as %7C) shows the full scheme round trip.
TEST(CustomScheme, CarriesTheCallInItsRequest) {
  InjectionSettings settings;
  BridgePage page(settings);
  page.load();
  EXPECT_EQ(page.eval(settled("__SHELL_INTERNALS__.invoke('plugin:window|title', { label: 'main' }, { headers: { "
                              "'X-Extra': 'yes', 'shell-callback': 'spoofed' } })")),
            json::parse(R"({"resolved":"plugin%3Awindow%7Ctitle"})"));
  // last() looks up the most recent recorded call by its encoded key.
  const SeenCall* call = page.native().last("plugin%3Awindow%7Ctitle");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->transport, "scheme");
  EXPECT_EQ(call->content_type, "application/json");
  EXPECT_EQ(call->payload, json::parse(R"({"label":"main"})"));
  // The page sends the invoke key it was injected with, and the fake side records it for each
  // call.
  EXPECT_EQ(call->invoke_key, settings.invoke_key);
  EXPECT_EQ(call->url, "https://app.velomarch.com");
  EXPECT_EQ(call->headers.at("X-Extra"), "yes");
  // The bridge's own headers win over the caller's.
  EXPECT_EQ(call->headers.at("Shell-Callback"), std::to_string(call->callback));
  // Success and error use separate ids, so the reply settles the promise through exactly one of
  // them.
  EXPECT_NE(call->callback, call->error);
  // Both callbacks are gone once the call has settled.
  EXPECT_EQ(page.eval("__SHELL_INTERNALS__.callbacks.size"), json::value(0));
  // A cross-origin POST with custom headers is preflighted, and the preflight answered. Chromium
  // keeps preflights for a few seconds per address, so this uses one no other call has.
  const int before = page.native().preflights;
  // The steady-clock count makes the path new on each run, so a cached preflight cannot hide the
  // one being counted.
  const std::string probe = "probe" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  page.eval("__SHELL_INTERNALS__.invoke('" + probe + "')");
  EXPECT_EQ(page.native().preflights, before + 1);
}

// One reply the native side gives, and the settled record the page should end up with.
struct ReplyCase {
  const char* name;
  wire::CallOutcome outcome;
  const char* page_sees;  // JSON of the settled record
};

class CustomSchemeReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(CustomSchemeReply, SettlesThePromiseWithTheValueRead) {
  BridgePage page;
  page.load();
  const wire::CallOutcome outcome = GetParam().outcome;
  // The outcome is captured by value, so every call from the page gets this same reply.
  page.native().answer = [outcome](const SeenCall&) { return outcome; };
  EXPECT_EQ(page.eval(settled("__SHELL_INTERNALS__.invoke('greet', { name: 'x' })")),
            json::parse(GetParam().page_sees));
}

// JsonString shows that reply text is parsed as JSON, not handed over as text. Bytes arrive as an
// ArrayBuffer, which settled() turns into [0,1,255]. FailureObject shows that a failure value
// which is not a string rejects as that object.
INSTANTIATE_TEST_SUITE_P(
    Replies, CustomSchemeReply,
    ::testing::Values(ReplyCase{"JsonValue", wire::CallOutcome::ok_json(R"({"a":[1,"two",null]})"),
                                R"({"resolved":{"a":[1,"two",null]}})"},
                      ReplyCase{"JsonString", wire::CallOutcome::ok_json(R"("Hello, x!")"),
                                R"({"resolved":"Hello, x!"})"},
                      ReplyCase{"Bytes", wire::CallOutcome::ok_bytes({0, 1, 255}), R"({"resolved":[0,1,255]})"},
                      ReplyCase{"Failure", wire::CallOutcome::fail("Command greet not allowed by ACL"),
                                R"({"rejected":"Command greet not allowed by ACL"})"},
                      ReplyCase{"FailureObject", wire::CallOutcome::fail_value(json::parse(R"({"code":7})")),
                                R"({"rejected":{"code":7}})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A hand-built HTTP response, sent to the page as is, that pins down how the page itself reads a
// scheme reply.
struct RawReplyCase {
  const char* name;
  int status;
  const char* content_type;
  const char* shell_response;  // "" for none
  const char* body;
  const char* page_sees;
};

class CustomSchemeRawReply : public ::testing::TestWithParam<RawReplyCase> {};

// The page reads the body by its declared type and picks the callback by Shell-Response alone.
TEST_P(CustomSchemeRawReply, IsReadByItsContentType) {
  const RawReplyCase& c = GetParam();
  BridgePage page;
  chromium::InterceptedResponse response;
  response.status = c.status;
  response.headers["Content-Type"] = c.content_type;
  // An empty shell_response means no Shell-Response header at all, and the page then takes the
  // body as a rejection.
  if (*c.shell_response) response.headers["Shell-Response"] = c.shell_response;
  response.body.assign(c.body, c.body + std::strlen(c.body));
  // The response is set before load, so it answers every call of the document.
  page.native().fixed_response = response;
  page.load();
  EXPECT_EQ(page.eval(settled("__SHELL_INTERNALS__.invoke('greet')")), json::parse(c.page_sees));
  // None of these replies counts as a transport failure, so the page prints no fallback warning.
  EXPECT_FALSE(page.console_has("warning", "custom protocol failed"));
}

// Without Shell-Response the body text rejects, whatever the status. Parameters after ';' are
// ignored, and only the first of comma-separated types counts. Types other than JSON and plain
// text give bytes, so 'AB' becomes [65,66]. 'OK' in capitals is not 'ok', so the JSON body 1
// rejects.
INSTANTIATE_TEST_SUITE_P(
    Replies, CustomSchemeRawReply,
    ::testing::Values(
        RawReplyCase{"RequestCheckText", 500, "text/plain", "", "missing Origin header",
                     R"({"rejected":"missing Origin header"})"},
        RawReplyCase{"WrongMethodText", 405, "text/plain", "", "only POST and OPTIONS are allowed",
                     R"({"rejected":"only POST and OPTIONS are allowed"})"},
        RawReplyCase{"TextWithParameters", 200, "text/plain; charset=utf-8", "ok", "plain", R"({"resolved":"plain"})"},
        RawReplyCase{"FirstOfSeveralTypes", 200, "application/json, text/plain", "ok", "[1]", R"({"resolved":[1]})"},
        RawReplyCase{"OtherTypesAreBytes", 200, "image/png", "ok", "AB", R"({"resolved":[65,66]})"},
        RawReplyCase{"ShellResponseMustBeExactlyOk", 200, "application/json", "OK", "1", R"({"rejected":1})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A payload expression, and the content type and exact body the native side should receive for it.
struct PayloadCase {
  const char* name;
  const char* payload;  // page expression
  const char* content_type;
  std::string_view body;  // as the native side receives it
};

// Bytes 0, 65 and 255. A string_view over this array keeps the leading zero, which would end a C
// string.
constexpr char kBinary[] = {0, 'A', '\xFF'};

class Serialiser : public ::testing::TestWithParam<PayloadCase> {};

TEST_P(Serialiser, WritesThePayloadAsTheNativeSideReadsIt) {
  const PayloadCase& c = GetParam();
  BridgePage page;
  page.load();
  page.eval(std::string("__SHELL_INTERNALS__.invoke('serialise', ") + c.payload + ")");
  // Only the request as the fake side recorded it is checked, not the reply.
  const SeenCall* call = page.native().last("serialise");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(call->content_type, c.content_type);
  EXPECT_EQ(text(call->body), std::string(c.body));
}

// An undefined payload becomes {}, while null stays null. Maps, including subclasses and Maps
// inside records without a prototype, become plain objects. A Map whose prototype is reset to
// Object.prototype gives {}. Nested typed arrays and buffers become number arrays. A toIpc member
// or a Channel is sent as its __CHANNEL__ text, and a URL as its normalised href. A top-level
// typed array, ArrayBuffer or array of numbers goes raw as octet-stream, so [72, 105] arrives as
// 'Hi'.
INSTANTIATE_TEST_SUITE_P(
    Payloads, Serialiser,
    ::testing::Values(
        PayloadCase{"Absent", "undefined", "application/json", "{}"},
        PayloadCase{"Object", "{ a: 1, b: 'two' }", "application/json", R"({"a":1,"b":"two"})"},
        PayloadCase{"MapBecomesObject", "{ m: new Map([['k', 1]]) }", "application/json", R"({"m":{"k":1}})"},
        PayloadCase{"MapOfAClassBecomesObject", "{ m: new (class Registry extends Map {})([['k', 1]]) }",
                    "application/json", R"({"m":{"k":1}})"},
        PayloadCase{"MapInARecordWithoutPrototype", "Object.assign(Object.create(null), { m: new Map([['k', 2]]) })",
                    "application/json", R"({"m":{"k":2}})"},
        PayloadCase{"MapAsThePayload", "new Map([['k', 3]])", "application/json", R"({"k":3})"},
        // As `instanceof` sees it: no longer a Map once its prototype is a plain object's.
        PayloadCase{"MapDisguisedAsAPlainObject", "{ m: Object.setPrototypeOf(new Map([['k', 4]]), Object.prototype) }",
                    "application/json", R"({"m":{}})"},
        PayloadCase{"NullPayload", "null", "application/json", "null"},
        PayloadCase{"NestedBytesBecomeNumbers", "{ u: new Uint8Array([1, 2]), b: new Uint8Array([3]).buffer }",
                    "application/json", R"({"u":[1,2],"b":[3]})"},
        PayloadCase{"ToIpcMemberIsCalled", "{ c: { __SHELL_TO_IPC_KEY__() { return '__CHANNEL__:7'; } } }",
                    "application/json", R"({"c":"__CHANNEL__:7"})"},
        PayloadCase{"ChannelWireText",
                    "{ c: (() => { const c = new __SHELL__.core.Channel(); c.id = 42; return c; })() }",
                    "application/json", R"({"c":"__CHANNEL__:42"})"},
        PayloadCase{"UrlUsesItsHref", "{ url: new URL('HTTPS://Example.COM/a b') }", "application/json",
                    R"({"url":"https://example.com/a%20b"})"},
        PayloadCase{"TypedArrayIsTheBody", "new Uint8Array([0, 65, 255])", "application/octet-stream",
                    std::string_view(kBinary, sizeof kBinary)},
        PayloadCase{"ArrayBufferIsTheBody", "new Uint8Array([66, 67]).buffer", "application/octet-stream", "BC"},
        PayloadCase{"ArrayOfNumbersIsBytes", "[72, 105]", "application/octet-stream", "Hi"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each reserved character is percent-encoded: ':' as %3A, space as %20, '|' as %7C, '/' as %2F and
// '?' as %3F.
TEST(CustomScheme, PercentEncodesTheCommandKey) {
  BridgePage page;
  page.load();
  page.eval("__SHELL_INTERNALS__.invoke('plugin:a b|c/d?e')");
  ASSERT_EQ(page.native().calls.size(), 1u);
  EXPECT_EQ(page.native().calls[0].cmd, "plugin%3Aa%20b%7Cc%2Fd%3Fe");
}

// A cyclic payload fails to serialise inside the page, so the promise rejects with a text
// mentioning 'circular' and no request is sent.
TEST(CustomScheme, UnserialisablePayloadRejectsInThePage) {
  BridgePage page;
  page.load();
  const json::value outcome =
      page.eval(settled("__SHELL_INTERNALS__.invoke('cyclic', (() => { const a = {}; a.a = a; return a; })())"));
  ASSERT_TRUE(outcome.as_object().contains("rejected"));
  EXPECT_NE(std::string(outcome.at("rejected").as_string()).find("circular"), std::string::npos);
  EXPECT_TRUE(page.native().calls.empty());
}

struct FallbackCase {
  const char* name;
  bool block;   // network-level failure
  bool garble;  // a body that does not parse as its declared type
};

class Fallback : public ::testing::TestWithParam<FallbackCase> {};

// Either failure makes the page warn and resend the same call over messages, so the first promise
// still resolves. The message options then carry customProtocolIpcBlocked next to the caller's
// headers.
TEST_P(Fallback, SwitchesToTheMessageTransportForTheRestOfThePage) {
  BridgePage page;
  page.native().block_scheme = GetParam().block;
  page.native().garble_scheme_replies = GetParam().garble;
  page.load();
  EXPECT_EQ(page.eval(settled("__SHELL_INTERNALS__.invoke('first', { n: 1 }, { headers: { 'X-Extra': 'yes' } })")),
            json::parse(R"({"resolved":"first"})"));
  EXPECT_TRUE(page.console_has("warning", "custom protocol failed"));
  const SeenCall* first = page.native().last("first");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->transport, "message");
  EXPECT_EQ(first->payload, json::parse(R"({"n":1})"));
  EXPECT_EQ(first->options, json::parse(R"({"headers":{"X-Extra":"yes"},"customProtocolIpcBlocked":true})"));
  EXPECT_EQ(first->url, std::string(kServiceUrl));
  // Saved to show that the later call adds no scheme request.
  const std::size_t scheme_calls = page.native().count("scheme");

  // Later calls go straight to the message transport.
  EXPECT_EQ(page.eval(settled("__SHELL_INTERNALS__.invoke('second')")), json::parse(R"({"resolved":"second"})"));
  EXPECT_EQ(page.native().last("second")->transport, "message");
  EXPECT_EQ(page.native().count("scheme"), scheme_calls);

  // A new document starts over on the custom scheme.
  page.native().block_scheme = false;
  page.native().garble_scheme_replies = false;
  // The failures are cleared before the reload, so the third call shows that the choice of
  // transport lasts only for its document.
  page.reload();
  EXPECT_EQ(page.eval(settled("__SHELL_INTERNALS__.invoke('third')")), json::parse(R"({"resolved":"third"})"));
  EXPECT_EQ(page.native().last("third")->transport, "scheme");
}

INSTANTIATE_TEST_SUITE_P(Failures, Fallback,
                         ::testing::Values(FallbackCase{"Blocked", true, false},
                                           FallbackCase{"Unreadable", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The scheme is blocked from the start, so the first call goes out as a message. Its keys must
// come in this order, with the invoke key last, and nested bytes appear as numbers.
TEST(MessageTransport, CarriesTheCallMessageFieldsInOrder) {
  BridgePage page;
  page.native().block_scheme = true;
  std::string raw;
  page.load();
  // Each message overwrites raw, so the last message posted is the one checked.
  page.page().on_message([&](std::string message, std::string) { raw = std::move(message); });
  page.eval("__SHELL_INTERNALS__.invoke('ordered', { b: new Uint8Array([1]) }); new Promise((r) => setTimeout(r, 0))");
  ASSERT_TRUE(wait_for([&] { return !raw.empty(); }));
  const json::object message = json::parse(raw).as_object();
  std::vector<std::string> keys;
  // The key order can be read back only because the test relies on json::object keeping the
  // message's order.
  for (const auto& [key, value] : message) keys.emplace_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"cmd", "callback", "error", "options", "payload", "__SHELL_INVOKE_KEY__"}));
  EXPECT_EQ(message.at("payload"), json::parse(R"({"b":[1]})"));
}

// A call whose key the native side does not expect gets no reply at all, neither a resolve nor a
// reject.
TEST(WrongInvokeKey, LeavesThePromisePending) {
  InjectionSettings settings;
  settings.invoke_key = "0000000000000000000A";
  BridgePage page(settings);
  page.load();
  // The fake native side expects a different key than the page was given.
  page.native().expect_key("0000000000000000000B");
  page.eval(
      "window.pending = __SHELL_INTERNALS__.invoke('greet', { name: 'x' }); window.state = 'pending';"
      "window.pending.then(() => { window.state = 'resolved'; }, () => { window.state = 'rejected'; }); true");
  // Waits until the mismatched call has arrived, so the 'pending' check below is not just a call
  // still in flight.
  ASSERT_TRUE(wait_for([&] { return !page.native().calls.empty(); }));
  // A call with the right key made after it is answered; the dropped one still is not.
  page.native().expect_key(settings.invoke_key);
  // eval waits for this reply, so by then the earlier call, sent first, would have settled if it
  // were ever going to be answered.
  page.eval("__SHELL_INTERNALS__.invoke('later')");
  EXPECT_EQ(page.eval("window.state"), json::value("pending"));
}

// Without the call function, invoke holds calls in the page. Defining ipc later lets a, b and c go
// out in order, ahead of d.
TEST(Queue, CallsBeforeTheCallFunctionGoOutInOrderOnceItExists) {
  InjectionSettings settings;
  settings.with_call_function = false;
  BridgePage page(settings);
  page.load();
  page.eval("window.replies = ['a', 'b', 'c'].map((cmd) => __SHELL_INTERNALS__.invoke(cmd)); true");
  EXPECT_TRUE(page.native().calls.empty());
  // The call function appears later, as the brownfield one would.
  page.eval(
      "Object.defineProperty(__SHELL_INTERNALS__, 'ipc', { value: (m) => __SHELL_INTERNALS__.postMessage(m) }); "
      "window.replies.push(__SHELL_INTERNALS__.invoke('d')); true");
  // All four promises resolve with their own command names, so the calls that waited get their
  // replies too.
  EXPECT_EQ(page.eval("Promise.all(window.replies)"), json::parse(R"(["a","b","c","d"])"));
  std::vector<std::string> order;
  for (const auto& call : page.native().calls) order.push_back(call.cmd);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d"}));
}

// Running an id with no callback logs a warning naming the id and suggesting a reload, instead of
// failing the script.
TEST(Callbacks, RunningAnUnknownIdOnlyWarns) {
  BridgePage page;
  page.load();
  page.eval("__SHELL_INTERNALS__.runCallback(4242, 'late reply'); true");
  ASSERT_TRUE(wait_for([&] { return page.console_has("warning", "4242"); }));
  EXPECT_TRUE(page.console_has("warning", "reloaded"));
}

// transformCallback(fn, true) makes a once callback that is already gone from callbacks while it
// runs, hence false. A plain one runs on every call until unregistered. One made without a
// function runs with no effect. Unregistering an unknown id like 999 changes nothing.
TEST(Callbacks, OnceCallbacksRemoveThemselvesAndLaterRegistrationsReplaceEarlierOnes) {
  BridgePage page;
  page.load();
  EXPECT_EQ(
      page.eval("(() => { const seen = []; const i = __SHELL_INTERNALS__;"
                "  const once = i.transformCallback((v) => seen.push(['once', v, i.callbacks.has(once)]), true);"
                "  const many = i.transformCallback((v) => seen.push(['many', v]));"
                "  const empty = i.transformCallback();"
                "  i.runCallback(once, 1); i.runCallback(many, 2); i.runCallback(many, 3); i.runCallback(empty, 4);"
                "  i.unregisterCallback(many); i.unregisterCallback(999);"
                "  return [seen, i.callbacks.has(once), i.callbacks.has(many)]; })()"),
      json::parse(R"([[["once",1,false],["many",2],["many",3]],false,false])"));
}

// Ids come from the system generator in batches; several batches' worth are still 32-bit and distinct
// (a repeat among 300 random ids has odds of about one in a hundred thousand).
TEST(Callbacks, IdsAreDistinctUnsigned32BitNumbers) {
  // Each id is unregistered at once, so the Set's size alone shows 300 distinct ids, each an
  // integer in 0..0xFFFFFFFF.
  BridgePage page;
  page.load();
  EXPECT_EQ(page.eval("(() => { const i = __SHELL_INTERNALS__; const ids = new Set();"
                      "  for (let n = 0; n < 300; n++) { const id = i.transformCallback(); i.unregisterCallback(id);"
                      "    if (!Number.isInteger(id) || id < 0 || id > 0xFFFFFFFF) return 'not a u32: ' + id;"
                      "    ids.add(id); }"
                      "  return ids.size; })()"),
            json::value(300));
}

// The reply is held back, the page reloads, and the old callback id is then run in the new
// document, where it is unknown.
TEST(Reload, LateRepliesToTheOldDocumentOnlyWarn) {
  BridgePage page;
  page.native().answer = [](const SeenCall&) { return std::nullopt; };  // held back
  page.load();
  page.eval("__SHELL_INTERNALS__.invoke('slow'); true");
  ASSERT_TRUE(wait_for([&] { return page.native().last("slow") != nullptr; }));
  const wire::CallbackId old_id = page.native().last("slow")->callback;
  page.reload();
  page.page().evaluate("window.__SHELL_INTERNALS__.runCallback(" + std::to_string(old_id) + ", 'done')");
  // The console warning naming old_id is the only effect this test checks.
  ASSERT_TRUE(wait_for([&] { return page.console_has("warning", std::to_string(old_id)); }));
}

}  // namespace
}  // namespace velomarch::browser_test
