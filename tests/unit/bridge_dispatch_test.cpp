// Dispatch end to end through the fake webview: the invoke-key test, the real permission check,
// routing to extensions and to the application's handler, and the answers on both transports.
#include <gtest/gtest.h>

#include <string>

#include "bridge_test_app.hpp"

namespace velomarch::bridge {
namespace {
using testing::body_text;
using testing::header_of;
using testing::TestApp;

// Each test gets a fresh TestApp, so a webview removed or a script evaluated in one test never
// reaches another.
class Dispatch : public ::testing::Test {
 protected:
  TestApp t;
};

// What one routed call should produce: the Shell-Response verdict, "ok" or "error", and the exact
// JSON text of the body.
struct Expected {
  std::string verdict;  // Shell-Response
  std::string body;
};

// One row of the routing table; name becomes the test's suffix through the naming lambda, so each
// must be unique and fit a test name.
struct RouteCase {
  std::string name;
  std::string path;  // as the page encodes it
  std::string body;
  std::string origin;
  Expected expected;
};

class Routing : public ::testing::TestWithParam<RouteCase> {
 protected:
  TestApp t;
};

// Whatever the route or the failure, the answer is a 200 whose verdict travels in Shell-Response;
// only that header and the body differ between success and error.
TEST_P(Routing, AnswersOnceWithTheHandlersOrTheChecksText) {
  auto request = t.ipc_request(GetParam().path, GetParam().body);
  // insert_or_assign replaces the Origin the request already carries, so a case checks the
  // sender's origin rather than adding a second header; an empty origin leaves the request as
  // ipc_request built it.
  if (!GetParam().origin.empty()) request.headers.insert_or_assign("Origin", GetParam().origin);
  auto answer = t.call(std::move(request));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(header_of(answer, "Shell-Response"), GetParam().expected.verdict);
  EXPECT_EQ(header_of(answer, "Content-Type"), "application/json");
  EXPECT_EQ(body_text(answer), GetParam().expected.body);
  // The cross-origin pair is expected on failures as well as successes, so the page can read
  // Shell-Response either way.
  EXPECT_EQ(header_of(answer, "access-control-allow-origin"), "*");
  EXPECT_EQ(header_of(answer, "access-control-expose-headers"), "Shell-Response");
}

// The service's greeting as a JSON string, shared by the plain and the percent-encoded route.
const std::string kHello = R"("Hello, Ada! You've been greeted from the native side!")";

// The cases trace the route: "gr%65et" decodes to greet before lookup, while "Greet" is another
// command and is not found; a refused extension command is named in full, whereas a granted
// extension that does not exist reports only "new"; the event commands answer null whether encoded
// or not; and the channel fetch passes the check even from another host, failing only on its
// missing channel id header.
INSTANTIATE_TEST_SUITE_P(
    Cases, Routing,
    ::testing::Values(
        RouteCase{"GreetFromTheService", "greet", R"({"name":"Ada"})", "", {"ok", kHello}},
        RouteCase{"GreetEncodedKey", "gr%65et", R"({"name":"Ada"})", "", {"ok", kHello}},
        RouteCase{"GreetArgumentFailure",
                  "greet",
                  "{}",
                  "",
                  {"error", R"("invalid args `name` for command `greet`: command greet missing required key name")"}},
        RouteCase{"GreetFromAnotherHost",
                  "greet",
                  R"({"name":"Ada"})",
                  "https://elsewhere.example",
                  {"error", R"("Command greet not allowed by ACL")"}},
        RouteCase{"UnknownAppCommand", "Greet", "{}", "", {"error", R"("Command Greet not found")"}},
        RouteCase{"RefusedExtensionCommand",
                  "plugin%3Awindow%7Cset_title",
                  "{}",
                  "",
                  {"error", R"("Command plugin:window|set_title not allowed by ACL")"}},
        RouteCase{
            "GrantedButNoSuchExtension", "plugin%3Atray%7Cnew", "{}", "", {"error", R"("Command new not found")"}},
        RouteCase{"EventEmitPlain", "plugin:event|emit", R"({"event":"x"})", "", {"ok", "null"}},
        RouteCase{"EventEmitEncoded", "plugin%3Aevent%7Cemit", R"({"event":"x"})", "", {"ok", "null"}},
        RouteCase{"ChannelFetchFromAnywhere",
                  "plugin%3A__SHELL_CHANNEL__%7Cfetch",
                  "{}",
                  "https://elsewhere.example",
                  {"error", R"("missing channel id header")"}}),
    [](const auto& info) { return info.param.name; });

// A wrong key gets no answer and a log line that names neither the key sent nor the real one; the
// paths cover an app command, an unknown one, a refused extension command and an allowed one, so
// the key test comes before lookup and before the permission check.
TEST_F(Dispatch, AWrongInvokeKeyGetsNoAnswerAndLeavesNoKeyInTheLog) {
  for (const char* path : {"greet", "Greet", "plugin%3Awindow%7Cset_title", "plugin%3Aevent%7Cemit"}) {
    auto request = t.ipc_request(path, R"({"name":"Ada","event":"x"})");
    const std::string wrong_key = "wrong-key-wrong-key!";
    request.headers.insert_or_assign("Shell-Invoke-Key", wrong_key);
    ::testing::internal::CaptureStderr();
    // Goes to the webview directly to see the raw list of answers, which may be empty.
    auto answers = t.webview->request("ipc", std::move(request));
    const std::string log = ::testing::internal::GetCapturedStderr();
    // An empty list: the request is left unanswered rather than refused with an error body.
    EXPECT_TRUE(answers->empty()) << path;
    EXPECT_NE(log.find("wrong invoke key"), std::string::npos);
    EXPECT_EQ(log.find(wrong_key), std::string::npos);
    EXPECT_EQ(log.find(t.key()), std::string::npos);
  }
  ::testing::internal::CaptureStderr();
  // The message transport with the same wrong key must evaluate nothing on the page and keep the
  // real key out of the log.
  t.webview->post_message(t.message("greet", json::object{{"name", "Ada"}}, {}, "wrong-key-wrong-key!"),
                          *Url::parse(testing::kServiceOrigin));
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(t.webview->evaluated().empty());
  EXPECT_EQ(log.find(t.key()), std::string::npos);
}

TEST_F(Dispatch, AKeyThatOnlyStartsLikeTheRightOneIsWrong) {
  // A 19-character prefix, the key with one extra character and an empty key are all refused, so
  // the comparison covers the whole key and its length, not a shared start.
  for (const std::string& key : {t.key().substr(0, 19), t.key() + "x", std::string()}) {
    auto request = t.ipc_request("greet", R"({"name":"Ada"})");
    request.headers.insert_or_assign("Shell-Invoke-Key", key);
    ::testing::internal::CaptureStderr();
    // Stderr is captured only to keep the refusal log out of the test output; the following call
    // ends the capture.
    EXPECT_TRUE(t.webview->request("ipc", std::move(request))->empty());
    ::testing::internal::GetCapturedStderr();
  }
}

TEST_F(Dispatch, MessageTransportRepliesByScript) {
  // Replies come back as scripts in posting order: the success runs callback 1, and both failures,
  // the argument error and the refused extension command, run callback 2.
  const Url page = *Url::parse("https://app.velomarch.com/some/page");
  t.webview->post_message(t.message("greet", json::object{{"name", "Ada"}}), page);
  t.webview->post_message(t.message("greet", json::object{}), page);
  t.webview->post_message(t.message("plugin:window|set_title", json::object{}), page);
  EXPECT_EQ(
      t.webview->evaluated(),
      (std::vector<std::string>{
          "window.__SHELL_INTERNALS__.runCallback(1, " + kHello + ")",
          R"(window.__SHELL_INTERNALS__.runCallback(2, "invalid args `name` for command `greet`: command greet missing required key name"))",
          R"(window.__SHELL_INTERNALS__.runCallback(2, "Command plugin:window|set_title not allowed by ACL"))"}));
}

TEST_F(Dispatch, TheMessageTransportUsesTheSendersUrlForTheCheck) {
  // The permission check takes the origin from the URL given to post_message, so a call that
  // succeeds from the app's page is refused from another host.
  t.webview->post_message(t.message("greet", json::object{{"name", "Ada"}}), *Url::parse("https://elsewhere.example/"));
  EXPECT_EQ(
      t.webview->evaluated(),
      std::vector<std::string>{R"(window.__SHELL_INTERNALS__.runCallback(2, "Command greet not allowed by ACL"))"});
}

TEST_F(Dispatch, AnUnparseableMessageIsReportedOnThePageConsoleOnly) {
  const Url page = *Url::parse("https://app.velomarch.com/");
  // The first text lacks cmd and the second is an array rather than an object; both are reported
  // with console.error, and no runCallback runs even though the first names callback ids.
  t.webview->post_message(R"({"callback":1,"error":2,"payload":{},"__SHELL_INVOKE_KEY__":"k"})", page);
  t.webview->post_message("[1]", page);
  EXPECT_EQ(t.webview->evaluated(),
            (std::vector<std::string>{R"(console.error("missing field `cmd`"))",
                                      R"(console.error("invalid type: sequence, expected struct CallMessage"))"}));
}

TEST_F(Dispatch, AMessageForAWebviewThatIsGoneIsIgnored) {
  // Removing the webview from the registry is enough for a later message on it to produce no
  // script.
  t.app->webviews().remove("main");
  t.webview->post_message(t.message("greet", json::object{{"name", "Ada"}}), *Url::parse("https://app.velomarch.com/"));
  EXPECT_TRUE(t.webview->evaluated().empty());
}

}  // namespace
}  // namespace velomarch::bridge

namespace velomarch::bridge {
namespace {

// Faults inside handlers reach the page as failures; the process goes on.
TEST(HandlerFaults, AnExceptionBeforeTheRouteIsTakenFailsTheCallWithItsText) {
  // The handler throws before taking the call, so the call fails with the exception's text as its
  // error body.
  testing::TestApp t([](shell::Invocation&&) -> bool { throw std::runtime_error("handler broke"); });
  ::testing::internal::CaptureStderr();
  auto answer = t.call(t.ipc_request("greet", R"({"name":"Ada"})"));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(header_of(answer, "Shell-Response"), "error");
  EXPECT_EQ(body_text(answer), R"("handler broke")");
}

TEST(HandlerFaults, AnExceptionAfterTheRouteIsTakenAnswersWithTheDropText) {
  testing::TestApp t([](shell::Invocation&& call) -> bool {
    // Moving the call into a local takes the route; when the throw destroys that local unanswered,
    // the page gets the drop text instead of "late".
    shell::Invocation mine = std::move(call);
    throw std::runtime_error("late");
  });
  ::testing::internal::CaptureStderr();
  auto answer = t.call(t.ipc_request("greet", R"({"name":"Ada"})"));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(body_text(answer), R"("command handler dropped the call without replying")");
}

TEST(HandlerFaults, AnAsynchronousTaskThatThrowsStillAnswersOnce) {
  // Filled in only after the TestApp exists, because the handler has to be built before the app it
  // belongs to; the lambda captures it by reference.
  shell::Application* app = nullptr;
  testing::TestApp t([&app](shell::Invocation&& call) -> bool {
    // The task owns the call; when it throws, the call is dropped unanswered and still answered
    // once with the drop text.
    app->tasks().spawn([call = std::move(call)]() mutable { throw std::runtime_error("task broke"); });
    return true;
  });
  app = t.app.get();
  ::testing::internal::CaptureStderr();
  // The answer list is shared with the reply callback, so an answer the task gives later still
  // lands in it.
  auto answers = t.webview->request("ipc", t.ipc_request("greet", R"({"name":"Ada"})"));
  // join waits for the task, so the size check sees its answer and the captured log holds the
  // task's exception text.
  t.app->tasks().join();
  const std::string log = ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(answers->size(), 1u);
  EXPECT_EQ(body_text(answers->front()), R"("command handler dropped the call without replying")");
  EXPECT_NE(log.find("task broke"), std::string::npos);
}

}  // namespace
}  // namespace velomarch::bridge
