// The page scripts against the real native side: the bridge, the compiled-in context and
// permission table, the extensions and greet, with the page's calls crossing Chromium.
#include <gtest/gtest.h>

#include <chrono>

#include "host/app_commands.hpp"
#include "support/app_page.hpp"
#include "support/page_probes.hpp"

namespace velomarch::browser_test {
namespace {

// Runs greet natively, outside any page, and returns the JSON text of its success. The page tests
// compare against this, so the greeting's wording lives only in the command. std::get throws if
// greet fails.
std::string greet_reply_for(std::string_view name) {
  const auto outcome = run_app_command("greet", json::value(json::object{{"name", name}}));
  return std::get<wire::CallOutcome::JsonSuccess>(outcome->value).json_text;
}

// Returns a JSON string literal for one of greet's argument-decoding failures, ready to splice
// after "rejected": in an expected JSON text.
std::string invalid_args(std::string_view message) {
  return json::serialize(json::value("invalid args `name` for command `greet`: " + std::string(message)));
}

// One greet call as the page makes it. name labels the test instance, and page_sees is the JSON
// text that settled must yield.
struct GreetCase {
  const char* name;
  const char* call;  // page expression giving the call's promise
  std::string page_sees;
};

// The bool blocks the custom scheme, so the page falls back to the message transport.
class Greet : public ::testing::TestWithParam<std::tuple<GreetCase, bool>> {};

TEST_P(Greet, RepliesAndFailsAsThePageSeesIt) {
  const auto& [c, message_transport] = GetParam();
  AppPage app({.block_custom_scheme = message_transport});
  app.load();
  EXPECT_EQ(app.eval(settled(c.call)), json::parse(c.page_sees));
  // The console warning appears exactly when the scheme was blocked, so this checks which
  // transport carried the call.
  EXPECT_EQ(app.console_has("warning", "custom protocol failed"), message_transport);
}

// The expected texts are computed during static initialisation by running greet natively. The
// quoted name reaches the page as q, a double quote, a backslash, a newline and an apostrophe, the
// same as the C++ string passed to greet_reply_for. Extra keys are ignored, but key and command
// names must match case exactly.
const GreetCase kGreetCases[] = {
    {"Name", "__SHELL__.core.invoke('greet', { name: 'Ada' })", "{\"resolved\":" + greet_reply_for("Ada") + "}"},
    {"NameWithQuotesAndControls", "__SHELL__.core.invoke('greet', { name: 'q\"\\\\\\n\\'' })",
     "{\"resolved\":" + greet_reply_for("q\"\\\n'") + "}"},
    {"EmptyName", "__SHELL__.core.invoke('greet', { name: '' })", "{\"resolved\":" + greet_reply_for("") + "}"},
    {"FurtherKeysIgnored", "__SHELL__.core.invoke('greet', { name: 'Ada', extra: 1 })",
     "{\"resolved\":" + greet_reply_for("Ada") + "}"},
    {"MissingName", "__SHELL__.core.invoke('greet', {})",
     "{\"rejected\":" + invalid_args("command greet missing required key name") + "}"},
    {"WrongCase", "__SHELL__.core.invoke('greet', { Name: 'Ada' })",
     "{\"rejected\":" + invalid_args("command greet missing required key name") + "}"},
    {"NullName", "__SHELL__.core.invoke('greet', { name: null })",
     "{\"rejected\":" + invalid_args("invalid type: null, expected a borrowed string") + "}"},
    {"NumberName", "__SHELL__.core.invoke('greet', { name: 5 })",
     "{\"rejected\":" + invalid_args("invalid type: integer `5`, expected a borrowed string") + "}"},
    {"CommandNameIsExact", "__SHELL__.core.invoke('Greet', { name: 'Ada' })",
     R"({"rejected":"Command Greet not found"})"},
};

// Combine pairs each of the 9 cases with both transports, giving 18 instances with names such as
// Name_OverMessages and Name_OverCustomScheme.
INSTANTIATE_TEST_SUITE_P(Calls, Greet, ::testing::Combine(::testing::ValuesIn(kGreetCases), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_OverMessages" : "_OverCustomScheme");
                         });

// A Uint8Array is sent as a raw bytes payload rather than a JSON object, so there is no name key
// to decode.
TEST(GreetBytes, AreRefusedAsABytesPayload) {
  AppPage app;
  app.load();
  EXPECT_EQ(
      app.eval(settled("__SHELL__.core.invoke('greet', new Uint8Array([1, 2]))")),
      json::parse("{\"rejected\":" +
                  invalid_args("command greet expected a value for key name but the IPC call used a bytes payload") +
                  "}"));
}

// page is the address the app loads, so its origin decides which permissions apply to the call.
struct RefusalCase {
  const char* name;
  const char* page;  // where the call is made
  const char* call;
  const char* page_sees;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, CarriesTheExactText) {
  const RefusalCase& c = GetParam();
  AppPage app;
  app.load(c.page);
  EXPECT_EQ(app.eval(settled(c.call)), json::parse(c.page_sees));
}

// The texts differ by where a call is stopped. An ACL refusal names the whole command, while a
// granted prefix with no such extension names only what follows '|'. From the remote origin, even
// greet and event emit are refused. A channel fetch without an id is refused for the missing
// header, not by the ACL.
INSTANTIATE_TEST_SUITE_P(
    Texts, Refusal,
    ::testing::Values(
        RefusalCase{"UngrantedKey", "https://app.velomarch.com/",
                    "__SHELL__.core.invoke('plugin:window|set_title', { value: 'x' })",
                    R"({"rejected":"Command plugin:window|set_title not allowed by ACL"})"},
        RefusalCase{"UnknownExtension", "https://app.velomarch.com/deep/path?q=1",
                    "__SHELL__.core.invoke('plugin:nothing|here')",
                    R"({"rejected":"Command plugin:nothing|here not allowed by ACL"})"},
        RefusalCase{"GrantedButNoSuchExtension", "https://app.velomarch.com/",
                    "__SHELL__.core.invoke('plugin:tray|new')", R"({"rejected":"Command new not found"})"},
        RefusalCase{"OpenPath", "https://app.velomarch.com/", "__SHELL__.opener.openPath('C:\\\\x')",
                    R"({"rejected":"Command plugin:opener|open_path not allowed by ACL"})"},
        RefusalCase{"GreetFromRemotePage", "https://elsewhere.example/",
                    "__SHELL__.core.invoke('greet', { name: 'Ada' })",
                    R"({"rejected":"Command greet not allowed by ACL"})"},
        RefusalCase{"GrantedKeyFromRemotePage", "https://elsewhere.example/",
                    "__SHELL__.core.invoke('plugin:event|emit', { event: 'x' })",
                    R"({"rejected":"Command plugin:event|emit not allowed by ACL"})"},
        RefusalCase{"ChannelFetchWithoutId", "https://elsewhere.example/",
                    "__SHELL__.core.invoke('plugin:__SHELL_CHANNEL__|fetch', null)",
                    R"({"rejected":"missing channel id header"})"},
        RefusalCase{"ChannelFetchOfNothing", "https://app.velomarch.com/",
                    "__SHELL__.core.invoke('plugin:__SHELL_CHANNEL__|fetch', null, { headers: { 'Shell-Channel-Id': "
                    "'4000000000' } })",
                    R"({"rejected":"data not found"})"},
        RefusalCase{
            "EventNameRule", "https://app.velomarch.com/", "__SHELL__.event.emit('a b')",
            R"({"rejected":"invalid args `event` for command `emit`: Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`."})"}),
    [](const auto& info) { return std::string(info.param.name); });

// A request made by hand with the key the page was given: only the native side knows it here.
std::string raw_call(const std::string& key, const std::string& path, const std::string& body) {
  // The script resolves to a pair: the Shell-Response header and the body text. Shell-Callback and
  // Shell-Error carry callback ids, and the body is the JSON arguments quoted into the script.
  return "fetch('http://ipc.localhost/" + path +
         "', { method: 'POST', headers: { 'Content-Type': 'application/json', " +
         "'Shell-Callback': '1', 'Shell-Error': '2', 'Shell-Invoke-Key': " + json_quote(key) +
         " }, body: " + json_quote(body) + " }).then(async (r) => [r.headers.get('Shell-Response'), await r.text()])";
}

TEST(RealSetUp, InjectsTheGlobalsAndKeepsTheKeyToItself) {
  AppPage app;
  app.load();
  // The user agent and the 1024x768 viewport are the development host's settings.
  EXPECT_EQ(app.eval("navigator.userAgent"), json::value("VeloMarch-App"));
  EXPECT_EQ(app.eval("[window.innerWidth, window.innerHeight]"), (json::array{1024, 768}));
  // Each internal global must be non-writable, non-enumerable and non-configurable, so page
  // scripts can neither replace it nor list it. A name that was missing would leave d undefined
  // and make the evaluation throw.
  EXPECT_EQ(app.eval("['isShell', 'ipc', '__SHELL_INTERNALS__', '__SHELL_EVENT_PLUGIN_INTERNALS__',"
                     " '__internal_unstable_listeners_function_id__'].map((name) => {"
                     "  const d = Object.getOwnPropertyDescriptor(window, name); return !d.writable && !d.enumerable "
                     "&& !d.configurable; })"),
            (json::array{true, true, true, true, true}));
  // __SHELL__ itself is enumerable and lists exactly these twelve modules. opener is reachable
  // below even though Object.keys does not list it.
  EXPECT_EQ(
      app.eval("[Object.keys(__SHELL__).sort(), Object.getOwnPropertyDescriptor(window, '__SHELL__').enumerable]"),
      json::parse(
          R"([["app","core","dpi","event","image","menu","mocks","path","tray","webview","webviewWindow","window"],true])"));
  EXPECT_EQ(app.eval("typeof __SHELL__.opener.openUrl"), json::value("function"));
  EXPECT_EQ(app.eval("__SHELL__.core.invoke('greet', { name: 'x' })"), json::parse(greet_reply_for("x")));
  // The key-finding script, given the real key, must report no place where the page can see it.
  EXPECT_EQ(app.eval(std::string("(") + kFindKeyScript + ")(" + json_quote(app.invoke_key()) + ")"), json::array{});
  // A cross-origin call is preflighted, and the bridge's answer lets it through. (Chromium keeps
  // preflights for a few seconds per address, so the address is one no other call has used.)
  const std::string probe = "preflight_probe_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                            "_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  // Command not found can come back only after the POST has passed its preflight and reached the
  // bridge.
  EXPECT_EQ(app.eval(settled("__SHELL__.core.invoke('" + probe + "')")),
            (json::object{{"rejected", "Command " + probe + " not found"}}));
  bool preflighted = false;
  // request_methods and request_urls are parallel records of the page's requests. The loop looks
  // for an OPTIONS request to the probe's address.
  for (std::size_t i = 0; i < app.request_urls.size(); ++i) {
    preflighted |= app.request_methods[i] == "OPTIONS" && app.request_urls[i] == "http://ipc.localhost/" + probe;
  }
  EXPECT_TRUE(preflighted);
  // Calling listen creates the listeners object. After a reload, the page state, that object and
  // every stored callback must be gone, while opener is injected again.
  app.eval("window.leftOver = 1; __SHELL__.event.listen('x', () => {})");
  EXPECT_EQ(app.eval("typeof __internal_unstable_listeners_object_id__"), json::value("object"));
  app.reload();
  EXPECT_EQ(app.eval("typeof window.leftOver"), json::value("undefined"));
  EXPECT_EQ(app.eval("[typeof __internal_unstable_listeners_object_id__, __SHELL_INTERNALS__.callbacks.size, typeof "
                     "__SHELL__.opener]"),
            json::parse(R"(["undefined",0,"object"])"));
}

// The command key is URL-decoded before lookup: %67 is 'g', %65 is 'e', and %3A and %7C, in either
// hex case, are ':' and '|'. emit returns null, so its body text is "null".
TEST(CommandKeys, ArriveDecodedWhateverTheirEncoding) {
  AppPage app;
  app.load();
  const json::value greeting = json::array{"ok", json::string(greet_reply_for("Ada"))};
  for (const char* path : {"greet", "%67reet", "gr%65%65t"}) {
    EXPECT_EQ(app.eval(raw_call(app.invoke_key(), path, R"({"name":"Ada"})")), greeting) << path;
  }
  for (const char* path : {"plugin:event|emit", "plugin%3Aevent%7Cemit", "plugin%3aevent%7cemit"}) {
    EXPECT_EQ(app.eval(raw_call(app.invoke_key(), path, R"({"event":"x"})")), (json::array{"ok", "null"})) << path;
  }
}

TEST(CustomScheme, RefusesOtherMethodsAndChecksTheRequest) {
  AppPage app;
  app.load();
  // A plain GET needs no preflight, so its refusal reaches the page.
  EXPECT_EQ(app.eval("fetch('http://ipc.localhost/greet').then(async (r) => [r.status, await r.text()])"),
            (json::array{405, "only POST and OPTIONS are allowed"}));
  // This one is preflighted (a custom header): the answer to OPTIONS lets the POST through.
  EXPECT_EQ(app.eval("fetch('http://ipc.localhost/greet', { method: 'POST', headers: { 'Shell-Callback': '1' } })"
                     ".then(async (r) => [r.status, await r.text()])"),
            (json::array{500, "missing Shell-Invoke-Key header"}));
}

// Sends a call over the message channel by hand, as the page would on a platform where the custom
// scheme is never tried: its options do not say the scheme is blocked, so replies may use channels.
std::string message_call(const std::string& key, const std::string& cmd, const std::string& payload_js) {
  // transformCallback registers resolve and reject and yields their ids. The promise settles only
  // when the native side calls one of them back, and the key travels inside the message as
  // __SHELL_INVOKE_KEY__.
  return "new Promise((resolve, reject) => { const i = __SHELL_INTERNALS__;"
         "  const callback = i.transformCallback(resolve, true); const error = i.transformCallback(reject, true);"
         "  window.ipc.postMessage(JSON.stringify({ cmd: " +
         json_quote(cmd) + ", callback, error, options: {}, payload: " + payload_js +
         ", __SHELL_INVOKE_KEY__: " + json_quote(key) + " })); })";
}

TEST(WrongInvokeKey, GetsNoReplyOnEitherTransport) {
  AppPage app;
  app.load();
  std::string wrong(app.invoke_key());
  // Flipping the first character gives a key that differs but keeps its length: 'a' becomes 'b',
  // and any other character becomes 'a'.
  wrong.front() = wrong.front() == 'a' ? 'b' : 'a';
  // Both wrong-key calls are fired without awaiting and record a state only when they settle. The
  // script ends in true, so eval returns at once instead of waiting on them.
  app.eval(
      "window.states = ['pending', 'pending'];"
      "(" +
      message_call(wrong, "greet", "{ name: 'x' }") +
      ").then(() => states[0] = 'resolved', () => states[0] = 'rejected');"
      "(" +
      raw_call(wrong, "greet", R"({"name":"x"})") +
      ").then(() => states[1] = 'answered', () => states[1] = 'failed'); true");
  // Calls with the right key, made after them on both transports, are answered...
  EXPECT_EQ(app.eval(message_call(app.invoke_key(), "greet", "{ name: 'x' }")), json::parse(greet_reply_for("x")));
  // .at(0) checks only the Shell-Response header of the pair.
  EXPECT_EQ(app.eval(raw_call(app.invoke_key(), "greet", R"({"name":"x"})")).at(0), json::value("ok"));
  // ...the dropped ones are not.
  EXPECT_EQ(app.eval("states"), (json::array{"pending", "pending"}));
}

// command chooses the test command, size is the reply's length, and array asks for a JSON array
// instead of an object.
struct LargeReplyCase {
  const char* name;
  const char* command;
  std::size_t size;
  bool array;
  bool through_fetch;  // parked in the channel-data queue and fetched by the page
};

class CallbackChannel : public ::testing::TestWithParam<LargeReplyCase> {};

TEST_P(CallbackChannel, CarriesLargeRepliesIntact) {
  const LargeReplyCase& c = GetParam();
  AppPage app;
  app.load();
  const std::string payload =
      "{ size: " + std::to_string(c.size) + ", kind: '" + (c.array ? "array" : "object") + "' }";
  // Plain objects, and arrays whose first element is a string, are stringified. ArrayBuffers and
  // number arrays become byte lists, so either form of a bytes reply compares against test_bytes.
  const json::value received = app.eval("(" + message_call(app.invoke_key(), c.command, payload) +
                                        ").then((v) => typeof v === 'object' && !(v instanceof ArrayBuffer) && "
                                        "!Array.isArray(v) || Array.isArray(v) && typeof v[0] === 'string'"
                                        " ? JSON.stringify(v) : Array.from(new Uint8Array(v)))");
  if (std::string_view(c.command) == "test_json") {
    EXPECT_EQ(received, json::value(test_json_text(c.size, c.array)));
  } else {
    const wire::RawBytes expected = test_bytes(c.size);
    EXPECT_EQ(received, json::value(json::array(expected.begin(), expected.end())));
  }
  // requests_to counts the page's requests to the channel-data fetch address. Any such request
  // means the reply was parked rather than sent inline.
  EXPECT_EQ(app.requests_to("http://ipc.localhost/plugin%3A__SHELL_CHANNEL__%7Cfetch") > 0, c.through_fetch);
}

// The cases sit on the inline/fetched boundaries: 8191 bytes of JSON arrive inline and 8192 are
// fetched, while for bytes the boundary lies between 1023 and 1024.
INSTANTIATE_TEST_SUITE_P(Sizes, CallbackChannel,
                         ::testing::Values(LargeReplyCase{"JsonJustInline", "test_json", 8191, false, false},
                                           LargeReplyCase{"JsonJustFetched", "test_json", 8192, false, true},
                                           LargeReplyCase{"ArrayFetched", "test_json", 50000, true, true},
                                           LargeReplyCase{"BytesJustInline", "test_bytes", 1023, false, false},
                                           LargeReplyCase{"BytesJustFetched", "test_bytes", 1024, false, true},
                                           LargeReplyCase{"TenMegabytesOfJson", "test_json", 10 * 1024 * 1024, false,
                                                          true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageTransport, LargeJsonRepliesArriveIntactAfterTheFallback) {
  AppPage app({.block_custom_scheme = true});
  app.load();
  // 10240 and 10241 sit on either side of one boundary, and 200000 is far past it. Every reply
  // must still match exactly over the message transport.
  for (const std::size_t size : {10240u, 10241u, 200000u}) {
    EXPECT_EQ(
        app.eval("__SHELL__.core.invoke('test_json', { size: " + std::to_string(size) + " }).then(JSON.stringify)"),
        json::value(test_json_text(size, false)))
        << size;
  }
  const wire::RawBytes bytes = test_bytes(5000);
  EXPECT_EQ(app.eval("__SHELL__.core.invoke('test_bytes', { size: 5000 })"),
            json::value(json::array(bytes.begin(), bytes.end())));
  EXPECT_TRUE(app.console_has("warning", "custom protocol failed"));
  // Blocked, the page never asked for channel data: the replies came in their scripts.
  EXPECT_EQ(app.requests_to("http://ipc.localhost/plugin%3A__SHELL_CHANNEL__%7Cfetch"), 0u);
}

TEST(CustomScheme, MovesTenMegabytesBothWays) {
  AppPage app;
  app.load();
  const std::size_t size = 10 * 1024 * 1024;
  // TextEncoder counts UTF-8 bytes, so the JSON text must come back exactly size bytes long.
  EXPECT_EQ(app.eval("__SHELL__.core.invoke('test_json', { size: " + std::to_string(size) +
                     " }).then((v) => new TextEncoder().encode(JSON.stringify(v)).length)"),
            json::value(size));
  // The expectations imply that byte i is i % 256. For example, the last index is 10485759, and
  // 10485759 % 256 = 255.
  EXPECT_EQ(app.eval("__SHELL__.core.invoke('test_bytes', { size: " + std::to_string(size) +
                     " }).then((v) => "
                     "{ const b = new Uint8Array(v); return [b.length, b[0], b[255], b[256], b[b.length - 1]]; })"),
            (json::array{size, 0, 255, 0, (size - 1) % 256}));
}

TEST(Events, ListenEmitAndUnlistenThroughTheEventExtension) {
  AppPage app;
  app.load();
  // listen returns a promise of the unlisten function, which is why stop is later called through
  // then.
  app.eval(
      "window.seen = []; window.stop = __SHELL__.event.listen('app:ping', (e) => seen.push(e.payload)); window.stop");
  app.eval("__SHELL__.event.emit('app:ping', { n: 1 })");
  ASSERT_TRUE(wait_for([&] { return app.eval("seen.length") == json::value(1); }));
  EXPECT_EQ(app.eval("seen"), json::parse(R"([{"n":1}])"));
  // The unlisten runs once that promise resolves, so the second ping should reach no listener.
  app.eval("window.stop.then((stop) => stop())");
  app.eval("__SHELL__.event.emit('app:ping', { n: 2 })");
  // A marker event sent after the second emit shows it has been delivered, or not, by now.
  app.eval("window.marks = 0; __SHELL__.event.listen('app:mark', () => marks++)");
  app.eval("__SHELL__.event.emit('app:mark')");
  ASSERT_TRUE(wait_for([&] { return app.eval("marks") == json::value(1); }));
  // seen still holds only the first payload once the later marker has arrived.
  EXPECT_EQ(app.eval("seen"), json::parse(R"([{"n":1}])"));
}

// A payload with a "__proto__" key reaches the listener as JSON.parse would read it: as the
// object's own key, not as its prototype.
TEST(Events, PayloadKeysNamedProtoStayOwnKeys) {
  AppPage app;
  app.load();
  app.eval("window.got = []; __SHELL__.event.listen('app:proto', (e) => got.push(e.payload))");
  // JSON.parse makes __proto__ an own key of the emitted payload. The test checks that it is still
  // an own key after the round trip through the native side.
  app.eval(R"(__SHELL__.event.emit('app:proto', JSON.parse('{"__proto__":{"polluted":1},"n":1}')))");
  ASSERT_TRUE(wait_for([&] { return app.eval("got.length") == json::value(1); }));
  // Object.keys must list it, the prototype must still be Object.prototype, and nothing named
  // polluted may be reachable.
  EXPECT_EQ(app.eval("[Object.keys(got[0]), Object.getPrototypeOf(got[0]) === Object.prototype, 'polluted' in got[0]]"),
            json::parse(R"([["__proto__","n"],true,false])"));
}

TEST(DragRegion, DoublePressTogglesMaximiseThroughTheBridge) {
  AppPage app;
  app.load();
  const std::string is_maximized = "__SHELL__.window.getCurrentWindow().isMaximized()";
  // press_with dispatches a synthetic left-button mousedown whose detail gives the click count,
  // the same number a real double press reports.
  const auto press_with = [&](int clicks) {
    std::string script =
        "document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, cancelable: true, "
        "button: 0, detail: ";
    script += std::to_string(clicks);
    script += " }))";
    app.eval(script);
  };
  // The attribute on body makes the whole page a drag region.
  app.eval("document.body.setAttribute('data-shell-drag-region', 'deep')");
  EXPECT_EQ(app.eval(is_maximized), json::value(false));
  // start_dragging is refused by the permission set; the script leaves that unhandled.
  press_with(1);
  // A single press tries start_dragging, and the logged exception names that command. The window
  // must stay unmaximised.
  ASSERT_TRUE(wait_for([&] { return app.console_has("exception", "not allowed by ACL"); }));
  EXPECT_TRUE(app.console_has("exception", "plugin:window|start_dragging"));
  EXPECT_EQ(app.eval(is_maximized), json::value(false));
  // A double press toggles maximise through the bridge, and a second double press toggles it back.
  press_with(2);
  EXPECT_TRUE(wait_for([&] { return app.eval(is_maximized) == json::value(true); }));
  press_with(2);
  EXPECT_TRUE(wait_for([&] { return app.eval(is_maximized) == json::value(false); }));
}

}  // namespace
}  // namespace velomarch::browser_test
