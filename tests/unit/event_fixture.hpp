#pragma once
// A test application whose page listens for events, and what the page is sent when they fire.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/event_bus.hpp"
#include "bridge_test_app.hpp"
#include "module_calls.hpp"

namespace velomarch::testing {

// The script that hands one event to the page's listeners `ids` (a JSON array text).
inline std::string listener_delivery(std::string_view event, std::string_view payload, std::string_view ids) {
  return "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn({event: '" +
         std::string(event) + "', payload: " + std::string(payload) + "}, " + std::string(ids) + ") })()";
}

class EventTest : public ::testing::Test {
 protected:
  // An event command from the main page: the reply's JSON text, or "error: " and the failure.
  std::string call(const std::string& command, const json::value& args) {
    return call_command(t, "plugin:event|" + command, args);
  }
  // The new listener's id as text.
  std::string listen(std::string_view event, json::value target = json::object{{"kind", "Any"}}, int handler = 11) {
    return call("listen", json::object{{"event", event}, {"target", std::move(target)}, {"handler", handler}});
  }
  // The scripts the main page was sent while `action` ran.
  std::vector<std::string> evaluated_after(const std::function<void()>& action) {
    t.webview->clear_evaluated();
    action();
    return t.webview->evaluated();
  }
  std::shared_ptr<bridge::EventBus> bus() { return t.app->services().events; }

  TestApp t;
};

}  // namespace velomarch::testing
