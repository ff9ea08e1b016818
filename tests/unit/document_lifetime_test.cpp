// What a page leaves behind when its document goes (reload, navigation): replies to its calls and
// its listener records go with it, so nothing of it reaches or binds the document after it.
#include <gtest/gtest.h>

#include <string>

#include "bridge/event_bus.hpp"
#include "bridge_test_app.hpp"

namespace velomarch::bridge {
namespace {
using testing::body_text;

bool any_contains(const std::vector<std::string>& scripts, std::string_view part) {
  for (const auto& s : scripts)
    if (s.find(part) != std::string::npos) return true;
  return false;
}

// A command whose reply the test gives by hand, later.
struct HeldCalls {
  std::vector<wire::ReplyRoute> routes;
  shell::CommandHandler handler() {
    return [this](shell::Invocation&& call) {
      routes.push_back(std::move(call.reply));
      return true;
    };
  }
};

struct LateReplyCase {
  const char* name;
  wire::CallOutcome outcome;
};

class LateReply : public ::testing::TestWithParam<LateReplyCase> {};

TEST_P(LateReply, ToAMessageFromADocumentThatWentIsDropped) {
  HeldCalls held;
  testing::TestApp t(held.handler());
  t.webview->post_message(t.message("slow", json::object{}), *Url::parse("https://app.velomarch.com/"));
  ASSERT_EQ(held.routes.size(), 1u);
  t.webview->new_document();
  std::move(held.routes[0]).reply(GetParam().outcome);
  EXPECT_FALSE(any_contains(t.webview->evaluated(), "runCallback("));
  ASSERT_EQ(t.webview->dropped().size(), 1u);
  // Nothing was parked for a page that is gone either.
  EXPECT_EQ(t.bridge->channel_data().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Replies, LateReply,
                         ::testing::Values(LateReplyCase{"Text", wire::CallOutcome::ok_json(R"("done")")},
                                           LateReplyCase{"ObjectOnAChannel", wire::CallOutcome::ok_json(R"({"a":1})")},
                                           LateReplyCase{"BytesOnAChannel",
                                                         wire::CallOutcome::ok_bytes(wire::RawBytes(5000, 7))},
                                           LateReplyCase{"Failure", wire::CallOutcome::fail("too late")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LateReply, ToTheCurrentDocumentStillArrives) {
  HeldCalls held;
  testing::TestApp t(held.handler());
  t.webview->new_document();
  t.webview->post_message(t.message("slow", json::object{}), *Url::parse("https://app.velomarch.com/"));
  std::move(held.routes[0]).reply(wire::CallOutcome::ok_json(R"("done")"));
  EXPECT_EQ(t.webview->evaluated(), std::vector<std::string>{R"(window.__SHELL_INTERNALS__.runCallback(1, "done"))"});
  EXPECT_TRUE(t.webview->dropped().empty());
}

class DocumentListeners : public ::testing::Test {
 protected:
  std::string listen(std::string_view event, json::value target) {
    auto answer = t.call(
        t.ipc_request("plugin%3Aevent%7Clisten",
                      json::serialize(json::object{{"event", event}, {"target", std::move(target)}, {"handler", 9}})));
    return body_text(answer);
  }
  std::shared_ptr<EventBus> bus() { return t.app->services().events; }
  const json::object window_main{{"kind", "Window"}, {"label", "main"}};
  testing::TestApp t;
};

// A reload leaves a page with no listeners; the records of the old document must not outlive it,
// or a close listener of a page long gone would keep the window open for good.
TEST_F(DocumentListeners, AreDroppedWithTheirDocument) {
  listen("shell://close-requested", window_main);
  listen("tick", json::object{{"kind", "Any"}});
  ASSERT_TRUE(bus()->prevents_close("main"));
  t.webview->new_document();
  EXPECT_FALSE(bus()->prevents_close("main"));
  EXPECT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::Close);
  t.webview->clear_evaluated();
  ASSERT_TRUE(bus()->emit("tick", nullptr).ok());
  EXPECT_TRUE(t.webview->evaluated().empty());
  // The new document's own listeners count again.
  listen("shell://close-requested", window_main);
  EXPECT_TRUE(bus()->prevents_close("main"));
}

TEST_F(DocumentListeners, AListenAnsweredAfterItsDocumentWentRecordsNothing) {
  t.webview->new_document();
  t.webview->new_document();
  bus()->record("main", "main", "shell://close-requested", 40, ListenerTarget::window("main"), 1);
  EXPECT_FALSE(bus()->prevents_close("main"));
  bus()->record("main", "main", "shell://close-requested", 41, ListenerTarget::window("main"), 2);
  EXPECT_TRUE(bus()->prevents_close("main"));
}

}  // namespace
}  // namespace velomarch::bridge
