// A window whose page listens for "shell://close-requested" stays open when the user asks to close
// it; the page API then answers with "plugin:window|destroy" unless a handler prevented the close.
// The permission table does not grant that command: the answer is honoured once per pending request,
// for the caller's own window, from a local page, and refused like any other ungranted call otherwise.
#include "bridge/close_request.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "bridge/event_bus.hpp"
#include "bridge_test_app.hpp"
#include "window_fakes.hpp"

namespace velomarch::bridge {
namespace {
using testing::body_text;
using testing::FakeWindow;
using testing::header_of;

constexpr const char* kRefused = "error: Command plugin:window|destroy not allowed by ACL";

class CloseRequest : public ::testing::Test {
 protected:
  CloseRequest() {
    t.app->windows().add(window);
    t.app->windows().add(other);
  }
  std::string call(const std::string& path, const json::value& args, const std::string& origin = "") {
    auto request = t.ipc_request(path, json::serialize(args));
    if (!origin.empty()) request.headers.insert_or_assign("Origin", origin);
    auto answer = t.call(std::move(request));
    const std::string body = body_text(answer);
    return header_of(answer, "Shell-Response") == "ok" ? body : "error: " + std::string(json::parse(body).as_string());
  }
  void listen_for_close() {
    call("plugin%3Aevent%7Clisten", json::object{{"event", "shell://close-requested"},
                                                 {"target", json::object{{"kind", "Window"}, {"label", "main"}}},
                                                 {"handler", 5}});
  }
  std::string destroy(std::string_view label = "main", const std::string& origin = "") {
    return call("plugin%3Awindow%7Cdestroy", json::object{{"label", label}}, origin);
  }
  std::shared_ptr<EventBus> bus() { return t.app->services().events; }

  testing::TestApp t;
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>("main");
  std::shared_ptr<FakeWindow> other = std::make_shared<FakeWindow>("other");
};

TEST_F(CloseRequest, WithoutAListenerTheWindowClosesAtOnce) {
  EXPECT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::Close);
  // Nothing is pending, so the page cannot close its window on its own.
  EXPECT_EQ(destroy(), kRefused);
  EXPECT_EQ(window->destroyed, 0);
}

TEST_F(CloseRequest, AnUnpreventedRequestIsAnsweredByThePageAndCloses) {
  listen_for_close();
  EXPECT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen);
  EXPECT_EQ(destroy(), "null");
  EXPECT_EQ(window->destroyed, 1);
  // One answer per request.
  EXPECT_EQ(destroy(), kRefused);
  EXPECT_EQ(window->destroyed, 1);
}

TEST_F(CloseRequest, APreventedRequestKeepsTheWindowOpenUntilThePageAnswers) {
  listen_for_close();
  EXPECT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen);
  // The page's handler prevented the close: no answer, the window stays.
  EXPECT_EQ(window->destroyed, 0);
  // It may still agree later (after asking the user, say), and then the window closes.
  EXPECT_EQ(destroy(), "null");
  EXPECT_EQ(window->destroyed, 1);
}

struct AnswerCase {
  const char* name;
  const char* path;
  json::value args;
  const char* origin;  // "": the service's
};

class CloseAnswer : public CloseRequest, public ::testing::WithParamInterface<AnswerCase> {};

// Only the page API's own answer, for the caller's own window, from a local page counts.
TEST_P(CloseAnswer, ThatIsNotThePagesOwnIsRefused) {
  listen_for_close();
  ASSERT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen);
  const std::string answer = call(GetParam().path, GetParam().args, GetParam().origin);
  EXPECT_EQ(answer.rfind("error: ", 0), 0u) << answer;
  EXPECT_EQ(window->destroyed + other->destroyed, 0);
  // The request is still pending for the real answer.
  EXPECT_EQ(destroy(), "null");
  EXPECT_EQ(window->destroyed, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CloseAnswer,
    ::testing::Values(AnswerCase{"OtherWindow", "plugin%3Awindow%7Cdestroy", json::object{{"label", "other"}}, ""},
                      AnswerCase{"NoLabel", "plugin%3Awindow%7Cdestroy", json::object{}, ""},
                      AnswerCase{"LabelNotText", "plugin%3Awindow%7Cdestroy", json::object{{"label", 1}}, ""},
                      AnswerCase{"Close", "plugin%3Awindow%7Cclose", json::object{{"label", "main"}}, ""},
                      AnswerCase{"RemotePage", "plugin%3Awindow%7Cdestroy", json::object{{"label", "main"}},
                                 "https://evil.example"},
                      AnswerCase{"OtherPortOfTheShell", "plugin%3Awindow%7Cdestroy", json::object{{"label", "main"}},
                                 "http://shell.localhost:8080"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CloseRequest, APendingRequestGoesWithTheDocumentThatWasAsked) {
  listen_for_close();
  ASSERT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen);
  t.webview->new_document();
  EXPECT_EQ(destroy(), kRefused);
  EXPECT_EQ(window->destroyed, 0);
  // The new page has no listener: the user's next request closes the window by itself.
  EXPECT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::Close);
}

// The user's close wins in the end: the deadline of each request, run by hand here.
class CloseDeadline : public CloseRequest {
 protected:
  CloseDeadline() {
    bus()->set_close_enforcement(
        [this](std::chrono::milliseconds delay, std::function<void()> task) {
          delays.push_back(delay);
          deadlines.push_back(std::move(task));
        },
        [this](const std::string& label) { closed.push_back(label); });
  }
  std::string prevented(std::string_view label = "main") {
    return call("plugin%3Awindow%7Cinternal_close_prevented", json::object{{"label", label}});
  }

  std::vector<std::chrono::milliseconds> delays;
  std::vector<std::function<void()>> deadlines;
  std::vector<std::string> closed;
};

TEST_F(CloseDeadline, AnUnansweredRequestClosesTheWindowWhenItsTimeIsUp) {
  listen_for_close();
  ASSERT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen);
  ASSERT_EQ(deadlines.size(), 1u);
  EXPECT_EQ(delays[0], kCloseAnswerTimeout);
  deadlines[0]();
  EXPECT_EQ(closed, std::vector<std::string>{"main"});
  // That request is over: a late answer from the page closes nothing more.
  EXPECT_EQ(destroy(), kRefused);
}

TEST_F(CloseDeadline, ASecondRequestWhileTheFirstIsUnansweredClosesAtOnce) {
  listen_for_close();
  ASSERT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen);
  EXPECT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::Close);
  // The first deadline finds nothing left to close.
  deadlines[0]();
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(destroy(), kRefused);
}

TEST_F(CloseDeadline, APageThatPreventsEachTimeKeepsItsWindowAndItsAnswer) {
  listen_for_close();
  for (int round = 0; round < 3; ++round) {
    ASSERT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen) << round;
    EXPECT_EQ(prevented(), "null");
  }
  for (auto& deadline : deadlines) deadline();
  EXPECT_TRUE(closed.empty());
  EXPECT_EQ(window->destroyed, 0);
  // Having asked its user, the page may still close the window.
  EXPECT_EQ(destroy(), "null");
  EXPECT_EQ(window->destroyed, 1);
}

TEST_F(CloseDeadline, AnOldDeadlineSparesTheRequestAfterIt) {
  listen_for_close();
  ASSERT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen);
  EXPECT_EQ(prevented(), "null");
  ASSERT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen);
  deadlines[0]();
  EXPECT_TRUE(closed.empty());
  deadlines[1]();
  EXPECT_EQ(closed, std::vector<std::string>{"main"});
}

TEST_F(CloseDeadline, APreventionIsHonouredOnlyAsAnAnswer) {
  // Nothing pending, another window, or another page: refused like any ungranted call.
  EXPECT_EQ(prevented(), "error: Command plugin:window|internal_close_prevented not allowed by ACL");
  listen_for_close();
  ASSERT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen);
  EXPECT_EQ(prevented("other"), "error: Command plugin:window|internal_close_prevented not allowed by ACL");
  EXPECT_EQ(call("plugin%3Awindow%7Cinternal_close_prevented", json::object{{"label", "main"}},
                 "https://evil.example")
                .rfind("error: ", 0),
            0u);
  // Still unanswered, so the deadline closes the window.
  deadlines[0]();
  EXPECT_EQ(closed, std::vector<std::string>{"main"});
}

TEST(CloseAnswerShape, IsThePageApisDestroyOfItsOwnWindow) {
  wire::PageCall call;
  call.cmd = "plugin:window|destroy";
  call.body = json::value(json::object{{"label", "main"}});
  EXPECT_TRUE(is_close_answer(call, "main"));
  EXPECT_FALSE(is_close_answer(call, "other"));
  call.body = wire::RawBytes{'{', '}'};
  EXPECT_FALSE(is_close_answer(call, "main"));
  call.body = json::value(json::array{"main"});
  EXPECT_FALSE(is_close_answer(call, "main"));
  call.cmd = "plugin:window|internal_close_prevented";
  call.body = json::value(json::object{{"label", "main"}});
  EXPECT_TRUE(is_close_prevented_answer(call, "main"));
  EXPECT_FALSE(is_close_answer(call, "main"));
}

}  // namespace
}  // namespace velomarch::bridge
