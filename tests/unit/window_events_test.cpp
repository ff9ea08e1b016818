// The built-in window events on their way to the page: which listeners hear a window's event, and
// the announcements of new windows and webviews.
#include "bridge/window_events.hpp"

#include <gtest/gtest.h>

#include <string>

#include "event_fixture.hpp"

namespace velomarch::bridge {
namespace {
using testing::body_text;
using testing::header_of;

using testing::listener_delivery;

// Fixture whose helpers always emit as window main, and whose listen passes 5 as the last argument
// of every EventTest::listen call.
class WindowEvents : public testing::EventTest {
 protected:
  // Listens from the main page; returns the new event id as text.
  std::string listen(std::string_view event, json::value target) {
    return EventTest::listen(event, std::move(target), 5);
  }
  void emit(std::string_view event, const json::value& payload) {
    // Goes through the app's events service and its webview list, naming main as the emitting
    // window.
    emit_window_event(*t.app->services().events, t.app->webviews(), "main", event, payload);
  }
};

json::value labelled(std::string_view kind, std::string_view label) { return {{"kind", kind}, {"label", label}}; }

// Sixteen listeners get ids 0–15 in the order they are registered, four per drag event, so
// drag-drop holds 8–11 and drag-leave holds 12–15. Only targets labelled main are delivered, so 11
// and 15, which target the webview other, are left out, and the listeners that are reached share a
// single delivery.
TEST_F(WindowEvents, FileDropsReachTheWindowsAndItsWebviewsListenersOnceEach) {
  for (std::string_view event :
       {"shell://drag-enter", "shell://drag-over", "shell://drag-drop", "shell://drag-leave"}) {
    listen(event, labelled("Window", "main"));
    listen(event, labelled("Webview", "main"));
    listen(event, labelled("WebviewWindow", "main"));
    listen(event, labelled("Webview", "other"));
  }
  EXPECT_EQ(evaluated_after([&] {
              emit("shell://drag-drop", json::object{{"paths", json::array{"C:\\a.txt"}}});
            }),
            std::vector<std::string>{listener_delivery("shell://drag-drop", R"({"paths":["C:\\a.txt"]})", "[8,9,10]")});
  EXPECT_EQ(evaluated_after([&] { emit("shell://drag-leave", nullptr); }),
            std::vector<std::string>{listener_delivery("shell://drag-leave", "null", "[12,13,14]")});
}

// Ids 0, 1 and 2 are the three listeners; only 0 (Window) and 2 (AnyLabel) hear resize, so a
// Webview target is skipped for events that are not drag events.
TEST_F(WindowEvents, OtherWindowEventsReachTheWindowsListenersOnly) {
  listen("shell://resize", labelled("Window", "main"));
  listen("shell://resize", labelled("Webview", "main"));
  listen("shell://resize", labelled("AnyLabel", "main"));
  EXPECT_EQ(evaluated_after([&] {
              emit("shell://resize", json::object{{"width", 10}, {"height", 20}});
            }),
            std::vector<std::string>{listener_delivery("shell://resize", R"({"width":10,"height":20})", "[0,2]")});
}

// Listeners of kind Any get ids 0 and 1; prepare_webview on its own triggers webview-created,
// carrying both the webview label and its window label.
TEST_F(WindowEvents, NewWindowsAndWebviewsAreAnnouncedToEveryone) {
  listen("shell://window-created", json::object{{"kind", "Any"}});
  listen("shell://webview-created", json::object{{"kind", "Any"}});
  EXPECT_EQ(evaluated_after([&] { announce_window_created(*t.app->services().events, "second"); }),
            std::vector<std::string>{listener_delivery("shell://window-created", R"({"label":"second"})", "[0]")});
  auto second = std::make_shared<testing::FakeWebview>("second", "second");
  EXPECT_EQ(evaluated_after([&] { prepare_webview(*t.app, t.app->services(), second); }),
            std::vector<std::string>{
                listener_delivery("shell://webview-created", R"({"label":"second","windowLabel":"second"})", "[1]")});
}

}  // namespace
}  // namespace velomarch::bridge
