// The event extension's commands end to end: listen records only after the page's registry entry,
// emits deliver to matching ids, unlisten stops delivery, and the close-requested rule.
#include <gtest/gtest.h>

#include <string>

#include "bridge/event_bus.hpp"
#include "event_fixture.hpp"

namespace velomarch::bridge {
namespace {
using testing::body_text;
using testing::header_of;

using testing::listener_delivery;

// Adds nothing to testing::EventTest. The listen, call, bus and evaluated_after helpers all come
// from it.
class EventCommands : public testing::EventTest {};

TEST_F(EventCommands, ListenEvaluatesTheRegistryScriptThenRepliesTheNewId) {
  // listen replies with the new id as text. Ids start at 0 and rise by one for each listen, so the
  // next listen gives "1". The registry script is the only script evaluated during the call.
  auto scripts = evaluated_after([&] { EXPECT_EQ(listen("tick", json::object{{"kind", "Any"}}, 77), "0"); });
  ASSERT_EQ(scripts.size(), 1u);
  const std::string& registry = scripts[0];
  // The event name, id, target and handler id each appear as JSON text inside JSON.parse('...').
  EXPECT_NE(registry.find(R"(const event = JSON.parse('"tick"');)"), std::string::npos) << registry;
  EXPECT_NE(registry.find(R"(JSON.parse('0'), {)"), std::string::npos) << registry;
  EXPECT_NE(registry.find(R"(target: JSON.parse('{"kind":"Any"}'), handlerId: JSON.parse('77'))"), std::string::npos)
      << registry;
  EXPECT_EQ(listen("tick"), "1");
}

// One delivery script is sent per emit, listing every matching id in listen order. Here that is 0
// and 1 for "tick" but not 2, which listens to "other".
TEST_F(EventCommands, EmitsCarryTheIdsOfEveryMatchingListenerInOrder) {
  listen("tick");
  listen("tick");
  listen("other");
  EXPECT_EQ(evaluated_after([&] {
              // The payload is passed through as serialized JSON, and emit itself replies null.
              EXPECT_EQ(call("emit", json::object{{"event", "tick"}, {"payload", {1, "a"}}}), "null");
            }),
            std::vector<std::string>{listener_delivery("tick", R"([1,"a"])", "[0,1]")});
  EXPECT_EQ(evaluated_after([&] {
              // With no payload, listeners get null.
              call("emit", json::object{{"event", "tick"}});
            }),
            std::vector<std::string>{listener_delivery("tick", "null", "[0,1]")});
  // An event with no listeners evaluates nothing, not a delivery with an empty id list.
  EXPECT_EQ(evaluated_after([&] { call("emit", json::object{{"event", "silent"}}); }), std::vector<std::string>{});
}

TEST_F(EventCommands, AfterUnlistenTheIdIsNoLongerSent) {
  listen("tick");
  listen("tick");
  // Unlisten replies null, and the remaining listener's id is left unchanged.
  EXPECT_EQ(call("unlisten", json::object{{"event", "tick"}, {"eventId", 0}}), "null");
  EXPECT_EQ(evaluated_after([&] {
              call("emit", json::object{{"event", "tick"}});
            }),
            std::vector<std::string>{listener_delivery("tick", "null", "[1]")});
  call("unlisten", json::object{{"event", "tick"}, {"eventId", 1}});
  // An id that was never handed out is not rejected by a check below, and it changes no delivery.
  call("unlisten", json::object{{"event", "tick"}, {"eventId", 99}});
  // Once the last listener is removed, no script is evaluated at all.
  EXPECT_EQ(evaluated_after([&] { call("emit", json::object{{"event", "tick"}}); }), std::vector<std::string>{});
}

// Worked through: an emit to Window main reaches Any (0), Window main (2) and AnyLabel main (4),
// but not App (1) or Window other (3). An emit to App reaches 0 and 1, and an emit to Any reaches
// all five.
TEST_F(EventCommands, EmitToReachesTheTargetsListeners) {
  listen("e", json::object{{"kind", "Any"}});                          // 0
  listen("e", json::object{{"kind", "App"}});                          // 1
  listen("e", json::object{{"kind", "Window"}, {"label", "main"}});    // 2
  listen("e", json::object{{"kind", "Window"}, {"label", "other"}});   // 3
  listen("e", json::object{{"kind", "AnyLabel"}, {"label", "main"}});  // 4
  auto emit_to = [&](json::value target) {
    return evaluated_after([&] { call("emit_to", json::object{{"target", target}, {"event", "e"}, {"payload", 5}}); });
  };
  EXPECT_EQ(emit_to(json::object{{"kind", "Window"}, {"label", "main"}}),
            std::vector{listener_delivery("e", "5", "[0,2,4]")});
  EXPECT_EQ(emit_to(json::object{{"kind", "App"}}), std::vector{listener_delivery("e", "5", "[0,1]")});
  EXPECT_EQ(emit_to(json::object{{"kind", "Any"}}), std::vector{listener_delivery("e", "5", "[0,1,2,3,4]")});
}

// Pairs a command and its arguments with the exact error string the page must receive.
struct ArgumentCase {
  std::string name;
  std::string command;
  json::value args;
  std::string expected;
};

// Uses a bare TestApp, with no listeners set up beforehand.
class EventArguments : public ::testing::TestWithParam<ArgumentCase> {
 protected:
  testing::TestApp t;
};

TEST_P(EventArguments, AreRefusedWithTheArgumentFailureAndChangeNothing) {
  // The command name is appended to the percent-encoded "plugin:event|" path prefix.
  auto answer = t.call(t.ipc_request("plugin%3Aevent%7C" + GetParam().command, json::serialize(GetParam().args)));
  EXPECT_EQ(header_of(answer, "Shell-Response"), "error");
  EXPECT_EQ(json::parse(body_text(answer)), json::value(GetParam().expected));
  // No script was evaluated, so a refused listen never reached the page's registry.
  EXPECT_TRUE(t.webview->evaluated().empty());
}

// The same rule text that the custom converter in the argument tests produces.
const std::string kNameRule = "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.";
const json::object kAnyTarget{{"kind", "Any"}};

// Each reason names the first key that fails. A bad target lists every accepted kind, and the
// handler must be a u32.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventArguments,
    ::testing::Values(
        ArgumentCase{"ListenBlank", "listen", json::object{{"event", "a b"}, {"target", kAnyTarget}, {"handler", 1}},
                     "invalid args `event` for command `listen`: " + kNameRule},
        ArgumentCase{"ListenDot", "listen", json::object{{"event", "a.b"}, {"target", kAnyTarget}, {"handler", 1}},
                     "invalid args `event` for command `listen`: " + kNameRule},
        ArgumentCase{"ListenNoEvent", "listen", json::object{{"target", kAnyTarget}, {"handler", 1}},
                     "invalid args `event` for command `listen`: command listen missing required key event"},
        ArgumentCase{"ListenBadTarget", "listen",
                     json::object{{"event", "e"}, {"target", json::object{{"kind", "Nowhere"}}}, {"handler", 1}},
                     "invalid args `target` for command `listen`: unknown variant `Nowhere`, expected one of `Any`, "
                     "`AnyLabel`, `App`, `Window`, `Webview`, `WebviewWindow`"},
        ArgumentCase{"ListenHandlerNotNumber", "listen",
                     json::object{{"event", "e"}, {"target", kAnyTarget}, {"handler", "x"}},
                     R"(invalid args `handler` for command `listen`: invalid type: string "x", expected u32)"},
        ArgumentCase{"EmitBadName", "emit", json::object{{"event", "a'b"}},
                     "invalid args `event` for command `emit`: " + kNameRule},
        ArgumentCase{"EmitToBadName", "emit_to", json::object{{"target", kAnyTarget}, {"event", "a b"}},
                     "invalid args `event` for command `emit_to`: " + kNameRule},
        ArgumentCase{"EmitToNoTarget", "emit_to", json::object{{"event", "e"}},
                     "invalid args `target` for command `emit_to`: command emit_to missing required key target"},
        ArgumentCase{"UnlistenBadName", "unlisten", json::object{{"event", "a b"}, {"eventId", 1}},
                     "invalid args `event` for command `unlisten`: " + kNameRule},
        ArgumentCase{"UnlistenNoId", "unlisten", json::object{{"event", "e"}},
                     "invalid args `eventId` for command `unlisten`: command unlisten missing required key eventId"}),
    [](const auto& info) { return info.param.name; });

TEST_F(EventCommands, AListenWhoseScriptFailsRecordsNothing) {
  // The registry script is evaluated before the listener is recorded. When that evaluation fails,
  // listen replies with the failure text and records nothing, so a later emit delivers nothing.
  t.webview->evaluation_failure = "the page is gone";
  EXPECT_EQ(listen("tick"), "error: the page is gone");
  t.webview->evaluation_failure.clear();
  EXPECT_EQ(evaluated_after([&] { call("emit", json::object{{"event", "tick"}}); }), std::vector<std::string>{});
}

TEST_F(EventCommands, NativeEmitsCheckTheName) {
  // Native emits check the same characters but report them in different wording from the command
  // argument rule. A valid name containing ':' and '/' is delivered.
  EXPECT_EQ(bus()->emit("a b", nullptr).error(),
            "only alphanumeric, '-', '/', ':', '_' permitted for event names: a b");
  listen("shell://resize");
  EXPECT_EQ(evaluated_after([&] {
              EXPECT_TRUE(bus()->emit("shell://resize", json::object{{"width", 3}}).ok());
            }),
            std::vector{listener_delivery("shell://resize", R"({"width":3})", "[0]")});
}

TEST_F(EventCommands, AWindowWithACloseRequestedListenerIsLeftToItsPage) {
  // No listener: the window closes and the event still goes out (to nobody here).
  EXPECT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::Close);
  // A listener the window's emit would not reach does not hold the window either.
  listen("shell://close-requested", json::object{{"kind", "App"}});
  // The App listener gets id 0 and is not among the targets a close request for main reaches, so
  // it does not hold the window.
  EXPECT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::Close);
  listen("shell://close-requested", json::object{{"kind", "Window"}, {"label", "main"}});
  std::vector<std::string> scripts;
  scripts = evaluated_after([&] { EXPECT_EQ(bus()->on_close_requested("main"), shell::CloseDecision::KeepOpen); });
  EXPECT_EQ(scripts, std::vector{listener_delivery("shell://close-requested", "null", "[1]")});
  EXPECT_FALSE(bus()->prevents_close("other"));
  call("unlisten", json::object{{"event", "shell://close-requested"}, {"eventId", 1}});
  // After id 1 is removed, main is no longer held, even though App listener 0 remains.
  EXPECT_FALSE(bus()->prevents_close("main"));
}

}  // namespace
}  // namespace velomarch::bridge
