// The opener's three commands end to end through the bridge and the permission check, with a
// platform that records what it is asked instead of launching anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "bridge_test_app.hpp"
#include "opener/opener.hpp"
#include "opener/opener_extension.hpp"

namespace velomarch::opener {
namespace {
using velomarch::testing::body_text;
using velomarch::testing::header_of;

// Stands in for the system opener: each request becomes one text line, "default <target>", "with
// <program> <target>" or "reveal <path> <path>...", so a test can compare what was asked with a
// Calls vector. The mutex is needed because commands run on the application's worker threads.
class RecordingPlatform final : public OpenerPlatform {
 public:
  Status open_default(const std::string& target) override { return record("default " + target); }
  // The program comes before the target, e.g. open_with("notepad.exe", "C:\\Tools\\x.ini") records
  // "with notepad.exe C:\\Tools\\x.ini".
  Status open_with(const std::string& program, const std::string& target) override {
    return record("with " + program + " " + target);
  }
  // Paths are joined by single spaces in the order given, so the recorded line shows both the
  // count and the order the opener passed on. An empty list would record a bare "reveal", and the
  // tests that reveal nothing expect no line at all.
  Status reveal(const std::vector<std::string>& paths) override {
    std::string line = "reveal";
    for (const auto& p : paths) line += " " + p;
    return record(line);
  }

  // Returns a copy taken under the lock, so the caller gets a snapshot and not a view that a
  // running task could still append to.
  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // Set it before sending. record still logs the line and then returns an Error carrying exactly
  // this text, which ASystemFailureReachesThePageAsItsText expects to reach the page unchanged.
  std::string failure;  // non-empty: every request fails with it

 private:
  // The line is pushed before the failure check, so a request that fails still shows in calls().
  Status record(std::string line) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(line));
    if (failure.empty()) return {};
    return Error{failure};
  }
  // mutable so that the const calls() can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// The application as start-up builds it, the opener first, over a recording platform; `table`
// replaces the compiled-in permission table when given.
class OpenerApp {
 public:
  // Builds the app the way start-up does: the opener is registered over the recording platform
  // with link interception on, and the app gets the app command handler, the default context and
  // two worker threads. A webview is then prepared so requests pass through the real bridge and
  // permission check. A failed build throws its error text, which fails the test at construction.
  explicit OpenerApp(std::shared_ptr<const access::AccessTable> table = nullptr) {
    shell::ApplicationBuilder builder;
    // platform is already constructed here, because default member initializers run before the
    // constructor body.
    builder.register_extension(make_opener_extension({.intercept_link_clicks = true, .platform = platform}));
    builder.set_command_handler(bridge::app_command_handler(run_app_command));
    ApplicationContext context = build_application_context(PageAssetTable{});
    // Without a table, the compiled-in permission table from build_application_context stays in
    // place.
    if (table) context.access = std::move(table);
    // Two workers let several sent commands run at once, which is why answers must be read after
    // settle() and why one test sorts the recorded calls.
    auto built = modules::build_application(std::move(builder), std::move(context), loop, {.worker_threads = 2});
    if (!built) throw std::runtime_error(built.error());
    app = std::move(built).value();
    // The grant built by table_with_paths matches windows against the pattern "main", and requests
    // from this webview fall under it.
    webview = std::make_shared<velomarch::testing::FakeWebview>("main", "main");
    bridge::prepare_webview(*app, app->services(), webview);
  }

  // Answers arrive from the task runtime; read them after settle().
  using Answers = std::shared_ptr<std::vector<shell::SchemeResponse>>;
  // Builds the POST that a page's invoke would send: the key "plugin:opener|<command>"
  // percent-encoded in the URL, the body as raw bytes, the app's own invoke key, the service
  // origin and callback ids 1 and 2. The content type is a parameter so one test can send
  // application/octet-stream, which turns the body into a bytes payload. The returned vector is
  // filled later by the task runtime.
  Answers send(const std::string& command, const std::string& body,
               const std::string& content_type = "application/json") {
    // "%3A" and "%7C" are ':' and '|', the same encoding percent_encoded_key applies.
    shell::SchemeRequest r{
        "POST", "http://ipc.localhost/plugin%3Aopener%7C" + command, {}, wire::RawBytes(body.begin(), body.end())};
    r.headers.emplace("Content-Type", content_type);
    r.headers.emplace("Shell-Invoke-Key", app->invoke_key());
    r.headers.emplace("Origin", std::string(velomarch::testing::kServiceOrigin));
    r.headers.emplace("Shell-Callback", "1");
    r.headers.emplace("Shell-Error", "2");
    return webview->request("ipc", std::move(r));
  }
  // JSON arguments are always serialized and sent with the default application/json type.
  Answers send(const std::string& command, const json::value& args) { return send(command, json::serialize(args)); }
  // Every task has run; no call may be sent afterwards.
  void settle() { app->tasks().join(); }

  // "null" on success, else "error: " and the failure text.
  static std::string outcome(const Answers& answers) {
    // Anything but exactly one answer is reported as text, so the mismatch shows in the EXPECT_EQ
    // message instead of crashing on front().
    if (answers->size() != 1) return "expected one answer, got " + std::to_string(answers->size());
    const std::string body = body_text(answers->front());
    // On "ok", the body is the JSON result itself, e.g. "null" for a command that returns nothing.
    if (header_of(answers->front(), "Shell-Response") == "ok") return body;
    // A failure body is parsed as JSON and read as a string. Unlike call_command, there is no
    // fallback to the raw body.
    return "error: " + std::string(json::parse(body).as_string());
  }
  // send, settle and read in one step. Because settle() joins the task runtime and nothing may be
  // sent after it, call can be used once per OpenerApp. Tests that need several requests send each
  // one and settle once.
  std::string call(const std::string& command, const json::value& args) {
    auto answers = send(command, args);
    settle();
    return outcome(answers);
  }

  // Declared first and shared with the extension, so the test can read what the opener asked for.
  // Members are destroyed in reverse order, so app goes before loop and platform.
  std::shared_ptr<RecordingPlatform> platform = std::make_shared<RecordingPlatform>();
  velomarch::testing::FakeLoop loop;
  std::unique_ptr<modules::BuiltApplication> app;
  std::shared_ptr<velomarch::testing::FakeWebview> webview;
};

using Calls = std::vector<std::string>;

// One open_url case: the name becomes the test name, outcome is OpenerApp::outcome's text and
// calls are the platform lines expected.
struct OpenUrlCase {
  const char* name;
  json::value args;
  const char* outcome;
  Calls calls;
};

class OpenUrl : public ::testing::TestWithParam<OpenUrlCase> {};

// Under the compiled-in permission set: "mailto:*", "tel:*", "http://*", "https://*", default program.
TEST_P(OpenUrl, PassesTheScopeThenGoesToTheDefaultHandler) {
  // Each case gets a fresh app under the compiled-in permission table.
  OpenerApp t;
  EXPECT_EQ(t.call("open_url", GetParam().args), GetParam().outcome);
  // For every refused case calls is empty: the scope decision comes before the platform is asked.
  EXPECT_EQ(t.platform->calls(), GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Opener, OpenUrl,
    ::testing::Values(
        OpenUrlCase{
            "Https", json::object{{"url", "https://example.com/a?b#c"}}, "null", {"default https://example.com/a?b#c"}},
        OpenUrlCase{"Mailto", json::object{{"url", "mailto:a@example.com"}}, "null", {"default mailto:a@example.com"}},
        OpenUrlCase{"Tel", json::object{{"url", "tel:+44123"}}, "null", {"default tel:+44123"}},
        OpenUrlCase{"NullWithIsNoProgram",
                    json::object{{"url", "http://x/"}, {"with", nullptr}, {"extra", 1}},
                    "null",
                    {"default http://x/"}},
        OpenUrlCase{"CapitalScheme",
                    json::object{{"url", "HTTPS://example.com/"}},
                    "error: Not allowed to open url HTTPS://example.com/",
                    {}},
        OpenUrlCase{"NamedProgram",
                    json::object{{"url", "https://example.com/"}, {"with", "firefox"}},
                    "error: Not allowed to open url https://example.com/ with firefox",
                    {}},
        OpenUrlCase{"InAppBrowser",
                    json::object{{"url", "https://example.com/"}, {"with", "inAppBrowser"}},
                    "error: Not allowed to open url https://example.com/ with inAppBrowser",
                    {}},
        OpenUrlCase{"LocalFile",
                    json::object{{"url", "file:///C:/Windows/System32/calc.exe"}},
                    "error: Not allowed to open url file:///C:/Windows/System32/calc.exe",
                    {}},
        OpenUrlCase{"Script",
                    json::object{{"url", "javascript:alert('x')"}},
                    "error: Not allowed to open url javascript:alert('x')",
                    {}},
        OpenUrlCase{"Empty", json::object{{"url", ""}}, "error: Not allowed to open url ", {}},
        OpenUrlCase{"Missing",
                    json::object{},
                    "error: invalid args `url` for command `open_url`: command open_url missing required key url",
                    {}},
        OpenUrlCase{"NotAnObject",
                    json::array{"https://x/"},
                    "error: invalid args `url` for command `open_url`: command open_url missing required key url",
                    {}},
        OpenUrlCase{"UrlNotText",
                    json::object{{"url", 5}},
                    "error: invalid args `url` for command `open_url`: invalid type: integer `5`, expected a string",
                    {}},
        OpenUrlCase{"WithNotText",
                    json::object{{"url", "https://x/"}, {"with", true}},
                    "error: invalid args `with` for command `open_url`: invalid type: boolean `true`, expected a "
                    "string",
                    {}}),
    [](const auto& info) { return std::string(info.param.name); });

// With application/octet-stream the body arrives as a bytes payload, and the command, which needs
// the key url, reports that as an argument failure. The platform is not asked.
TEST(OpenerCommands, ABytesPayloadIsAnArgumentFailure) {
  OpenerApp t;
  auto answers = t.send("open_url", "https://x/", "application/octet-stream");
  t.settle();
  EXPECT_EQ(OpenerApp::outcome(answers),
            "error: invalid args `url` for command `open_url`: command open_url expected a value for key url but the "
            "IPC call used a bytes payload");
  EXPECT_EQ(t.platform->calls(), Calls{});
}

// The compiled-in table grants no open_path, so the refusal comes from the ACL with the decoded
// key and never reaches the opener's own scope text.
TEST(OpenerCommands, OpenPathIsRefusedByThePermissionCheckBeforeTheOpenerSeesIt) {
  OpenerApp t;
  EXPECT_EQ(t.call("open_path", json::object{{"path", "C:\\Windows"}}),
            "error: Command plugin:opener|open_path not allowed by ACL");
  EXPECT_EQ(t.platform->calls(), Calls{});
}

// Both requests are sent before one settle(). Each passes the scope, is recorded by the platform
// and answers with the platform's failure text as its error.
TEST(OpenerCommands, ASystemFailureReachesThePageAsItsText) {
  OpenerApp t;
  t.platform->failure = "Access is denied. (os error 5)";
  auto url = t.send("open_url", json::object{{"url", "https://x/"}});
  auto reveal = t.send("reveal_item_in_dir", json::object{{"paths", {"C:\\a.txt"}}});
  t.settle();
  EXPECT_EQ(OpenerApp::outcome(url), "error: Access is denied. (os error 5)");
  EXPECT_EQ(OpenerApp::outcome(reveal), "error: Access is denied. (os error 5)");
}

// Same shape as OpenUrlCase, for reveal_item_in_dir.
struct RevealCase {
  const char* name;
  json::value args;
  const char* outcome;
  Calls calls;
};

class RevealItems : public ::testing::TestWithParam<RevealCase> {};

// The expected line keeps the order sent, e.g. "C:\\b\\2 C:\\a\\1 C:\\b\\3" is not sorted, so the
// opener passes the list through as given.
TEST_P(RevealItems, HandTheWholeListOverInOrder) {
  OpenerApp t;
  EXPECT_EQ(t.call("reveal_item_in_dir", GetParam().args), GetParam().outcome);
  EXPECT_EQ(t.platform->calls(), GetParam().calls);
}

// An empty list succeeds with "null" and asks the platform nothing. The TextInsteadOfList message
// quotes the string in JSON form, so its backslash appears doubled.
INSTANTIATE_TEST_SUITE_P(
    Opener, RevealItems,
    ::testing::Values(
        RevealCase{"EmptyListAsksNothing", json::object{{"paths", json::array{}}}, "null", {}},
        RevealCase{"One", json::object{{"paths", {"C:\\a.txt"}}}, "null", {"reveal C:\\a.txt"}},
        RevealCase{"Several",
                   json::object{{"paths", {"C:\\b\\2", "C:\\a\\1", "C:\\b\\3"}}},
                   "null",
                   {"reveal C:\\b\\2 C:\\a\\1 C:\\b\\3"}},
        RevealCase{"Missing",
                   json::object{},
                   "error: invalid args `paths` for command `reveal_item_in_dir`: command reveal_item_in_dir missing "
                   "required key paths",
                   {}},
        RevealCase{"TextInsteadOfList",
                   json::object{{"paths", "C:\\a.txt"}},
                   "error: invalid args `paths` for command `reveal_item_in_dir`: invalid type: string "
                   "\"C:\\\\a.txt\", expected a sequence",
                   {}},
        RevealCase{"ElementNotText",
                   json::object{{"paths", {"C:\\a.txt", nullptr}}},
                   "error: invalid args `paths` for command `reveal_item_in_dir`: invalid type: null, expected a "
                   "string",
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A table that grants open_path and open_url with a command scope, beside the opener's global one.
std::shared_ptr<const access::AccessTable> table_with_paths() {
  // One grant for windows matching "main" that carries command scope 1, and both open_path and
  // open_url use it.
  access::CommandGrant grant;
  grant.window_patterns.push_back(*GlobPattern::compile("main"));
  grant.command_scope_id = 1;
  access::AccessTable::GrantMap allowed{{"plugin:opener|open_path", {grant}}, {"plugin:opener|open_url", {grant}}};
  std::map<std::uint64_t, access::ScopeLists> command_scopes{
      {1,
       {{json::object{{"path", "C:\\Users\\*"}}, json::object{{"path", "C:\\Tools\\*"}, {"app", "notepad.exe"}}},
        {json::object{{"url", "https://blocked.example/*"}, {"app", true}}}}}};
  // The opener's global scope allows any https URL, once for the default program and once for any
  // program, and has no deny entries.
  std::map<std::string, access::ScopeLists, std::less<>> global{
      {"opener", {{json::object{{"url", "https://*"}}, json::object{{"url", "https://*"}, {"app", true}}}, {}}}};
  return std::make_shared<const access::AccessTable>(allowed, access::AccessTable::GrantMap{}, command_scopes, global,
                                                     false);
}

// Traced: C:\Users\me\a.txt matches the first allow entry. x.ini with notepad.exe matches the
// Tools entry but with calc.exe matches nothing. D:\x is outside both entries. The ".." path is
// refused even though its text starts with C:\Users. inAppBrowser passes through the global
// any-program entry and is recorded as a default open. blocked.example with firefox hits the deny
// entry, which wins over the global allow.
TEST(OpenerCommands, PathScopesAndCommandScopesComeFromTheCallsGrants) {
  OpenerApp t(table_with_paths());
  auto file = t.send("open_path", json::object{{"path", "C:\\Users\\me\\a.txt"}});
  auto named = t.send("open_path", json::object{{"path", "C:\\Tools\\x.ini"}, {"with", "notepad.exe"}});
  auto other_program = t.send("open_path", json::object{{"path", "C:\\Tools\\x.ini"}, {"with", "calc.exe"}});
  auto outside = t.send("open_path", json::object{{"path", "D:\\x"}});
  auto climbing = t.send("open_path", json::object{{"path", "C:\\Users\\..\\Windows\\x.exe"}});
  auto in_app = t.send("open_url", json::object{{"url", "https://fine.example/"}, {"with", "inAppBrowser"}});
  auto denied = t.send("open_url", json::object{{"url", "https://blocked.example/x"}, {"with", "firefox"}});
  t.settle();
  EXPECT_EQ(OpenerApp::outcome(file), "null");
  EXPECT_EQ(OpenerApp::outcome(named), "null");
  EXPECT_EQ(OpenerApp::outcome(other_program), "error: Not allowed to open path C:\\Tools\\x.ini with calc.exe");
  EXPECT_EQ(OpenerApp::outcome(outside), "error: Not allowed to open path D:\\x");
  EXPECT_EQ(OpenerApp::outcome(climbing), "error: Not allowed to open path C:\\Users\\..\\Windows\\x.exe");
  EXPECT_EQ(OpenerApp::outcome(in_app), "null");
  EXPECT_EQ(OpenerApp::outcome(denied), "error: Not allowed to open url https://blocked.example/x with firefox");
  // Tasks run concurrently, so only the set of requests is fixed.
  auto calls = t.platform->calls();
  // Sorting gives a fixed order, so the comparison checks only which requests happened.
  std::sort(calls.begin(), calls.end());
  EXPECT_EQ(calls, (Calls{"default C:\\Users\\me\\a.txt", "default https://fine.example/",
                          "with notepad.exe C:\\Tools\\x.ini"}));
}

// The Opener kept in the state store opens without any scope. An ftp URL and notepad.exe are both
// outside the compiled-in table, yet both are recorded. "inAppBrowser" reaches the platform as a
// default open, and an empty reveal succeeds without asking the platform.
TEST(OpenerCommands, TheOpenerIsInTheStateStoreForNativeUse) {
  OpenerApp t;
  auto opener = t.app->state().get<Opener>();
  ASSERT_TRUE(opener);
  // Native callers skip the scope: this program would not let the page do either.
  EXPECT_TRUE(opener->open("C:\\notes.txt", "notepad.exe"));
  EXPECT_TRUE(opener->open("ftp://x/", "inAppBrowser"));
  EXPECT_TRUE(opener->reveal({}));
  EXPECT_EQ(t.platform->calls(), (Calls{"with notepad.exe C:\\notes.txt", "default ftp://x/"}));
}

TEST(OpenerCommands, WithoutAPlatformEveryRequestFailsAndNothingIsLaunched) {
  // Default options give the extension a page script, and turning intercept_link_clicks off leaves
  // it without one.
  auto extension = make_opener_extension();
  EXPECT_EQ(extension->name(), "opener");
  ASSERT_TRUE(extension->page_script());
  EXPECT_FALSE(make_opener_extension({.intercept_link_clicks = false})->page_script());

  // The fallback platform answers every one of its three requests with the same error text.
  auto platform = unsupported_opener_platform();
  EXPECT_EQ(platform->open_default("https://x/").error(), "opening is not supported on this system");
  EXPECT_EQ(platform->open_with("a", "b").error(), "opening is not supported on this system");
  EXPECT_EQ(platform->reveal({"C:\\a"}).error(), "opening is not supported on this system");
}

}  // namespace
}  // namespace velomarch::opener
