// The window and webview modules end to end through the bridge and the
// permission table, against fake windows and a fake webview: each command's
// reply shape, the label rule and the failures.
#include <gtest/gtest.h>

#include <string>

#include "bridge_test_app.hpp"
#include "window_fakes.hpp"

namespace velomarch::modules {
namespace {
using testing::body_text;
using testing::FakeWindow;
using testing::header_of;

// Builds a monitor whose work area starts at the same origin as its full area but is 40 pixels
// shorter.
shell::Monitor monitor(std::string name, shell::PhysicalRect area,
                       double scale = 1.0) {
  shell::Monitor m{std::move(name), scale, area, area};
  m.work_area.size.height -= 40; // a task bar
  return m;
}

// Expected JSON for the fixture's left monitor: the scale prints in exponent form as 1.5E0, and
// the work-area height is 1080 − 40 = 1040.
constexpr char kLeftJson[] =
    R"({"name":"\\\\.\\DISPLAY1","scaleFactor":1.5E0,"position":{"x":0,"y":0},"size":{"width":1920,"height":1080},)"
    R"("workArea":{"position":{"x":0,"y":0},"size":{"width":1920,"height":1040}}})";
// Right monitor: starts at x=1920, just past the left one's width, its scale 1 prints as 1E0, and
// its work area is 1024 − 40 = 984 tall.
constexpr char kRightJson[] =
    R"({"name":"\\\\.\\DISPLAY2","scaleFactor":1E0,"position":{"x":1920,"y":0},"size":{"width":1280,"height":1024},)"
    R"("workArea":{"position":{"x":1920,"y":0},"size":{"width":1280,"height":984}}})";

class WindowModule : public ::testing::Test {
protected:
  // Main gets both monitors and reports the left one as current and primary; side differs from
  // main in scale, title and theme, so each reply shows which window answered.
  WindowModule() {
    const shell::Monitor left =
        monitor("\\\\.\\DISPLAY1", {{0, 0}, {1920, 1080}}, 1.5);
    const shell::Monitor right =
        monitor("\\\\.\\DISPLAY2", {{1920, 0}, {1280, 1024}});
    main->monitors = {left, right};
    main->current = left;
    main->primary = left;
    side->scale = 1.0;
    side->title_text = "side";
    side->theme_value = Theme::Dark;
    t.app->windows().add(main);
    t.app->windows().add(side);
  }

  // The reply's body, or the failure text prefixed with "error: ".
  std::string call(std::string_view module, std::string_view command,
                   const json::value &args = json::object{}) {
    // The command goes out as plugin:<module>|<command> with : and | percent-encoded as %3A and
    // %7C, and the arguments go as a serialized JSON body.
    auto answer = t.call(t.ipc_request("plugin%3A" + std::string(module) +
                                           "%7C" + std::string(command),
                                       json::serialize(args)));
    const std::string body = body_text(answer);
    // A Shell-Response header of ok marks success; any other value means the body is a JSON string
    // holding the error text, which is parsed and prefixed.
    return header_of(answer, "Shell-Response") == "ok"
               ? body
               : "error: " + std::string(json::parse(body).as_string());
  }
  std::string window(std::string_view command,
                     const json::value &args = json::object{}) {
    return call("window", command, args);
  }

  testing::TestApp t;
  // Shared pointers let the window list and the test reach the same object, so a field set here
  // shows up in the next reply.
  std::shared_ptr<FakeWindow> main = std::make_shared<FakeWindow>("main");
  std::shared_ptr<FakeWindow> side = std::make_shared<FakeWindow>("side");
};

// A command, its arguments and the exact text call() must return.
struct Case {
  std::string command;
  json::value args;
  std::string reply;
};

// With no label, commands answer for main, and a null label acts like an absent one.
// monitor_from_point at (2000, 10.5) lands in the right monitor, which spans x 1920 to 3200, while
// x −1 lies left of every monitor and gives null.
TEST_F(WindowModule, EachQueryRepliesWithItsShape) {
  const json::object side_label{{"label", "side"}};
  const Case cases[] = {
      {"get_all_windows", json::object{}, R"(["main","side"])"},
      {"scale_factor", json::object{}, "1.5E0"},
      {"scale_factor", side_label, "1E0"},
      {"inner_position", json::object{}, R"({"x":108,"y":131})"},
      {"outer_position", json::object{}, R"({"x":100,"y":100})"},
      {"inner_size", json::object{}, R"({"width":1536,"height":1152})"},
      {"outer_size", json::object{}, R"({"width":1552,"height":1191})"},
      {"title", json::object{}, R"("VELOMARCH APP")"},
      {"title", side_label, R"("side")"},
      {"title", json::object{{"label", nullptr}}, R"("VELOMARCH APP")"},
      {"theme", json::object{}, R"("light")"},
      {"theme", side_label, R"("dark")"},
      {"activity_name", json::object{}, "null"},
      {"scene_identifier", side_label, "null"},
      {"current_monitor", json::object{}, kLeftJson},
      {"primary_monitor", json::object{}, kLeftJson},
      {"available_monitors", json::object{},
       "[" + std::string(kLeftJson) + "," + kRightJson + "]"},
      {"monitor_from_point", json::object{{"x", 2000}, {"y", 10.5}},
       kRightJson},
      {"monitor_from_point", json::object{{"x", -1}, {"y", 0}}, "null"},
      {"cursor_position", json::object{}, R"({"x":640,"y":400})"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(window(c.command, c.args), c.reply) << c.command << " " << c.args;
}

TEST_F(WindowModule, StateFlagsFollowTheWindow) {
  // Pointers to FakeWindow's bool members let one loop drive every flag command.
  const std::pair<const char *, bool FakeWindow::*> flags[] = {
      {"is_fullscreen", &FakeWindow::fullscreen},
      {"is_minimized", &FakeWindow::minimized},
      {"is_maximized", &FakeWindow::maximized},
      {"is_focused", &FakeWindow::focused},
      {"is_decorated", &FakeWindow::decorated},
      {"is_resizable", &FakeWindow::resizable},
      {"is_maximizable", &FakeWindow::maximizable},
      {"is_minimizable", &FakeWindow::minimizable},
      {"is_closable", &FakeWindow::closable},
      {"is_visible", &FakeWindow::visible},
      {"is_enabled", &FakeWindow::enabled},
      {"is_always_on_top", &FakeWindow::always_on_top},
  };
  // Each flag is checked both ways, and main always holds the opposite value, which proves the
  // label selects side and that no label selects main.
  for (const auto &[command, member] : flags) {
    for (bool value : {true, false}) {
      (*side).*member = value;
      (*main).*member = !value;
      EXPECT_EQ(window(command, json::object{{"label", "side"}}),
                value ? "true" : "false")
          << command;
      EXPECT_EQ(window(command), value ? "false" : "true") << command;
    }
  }
}

// With no monitors the replies are null or an empty array, not errors.
TEST_F(WindowModule, MissingMonitorsAreNull) {
  main->current.reset();
  main->primary.reset();
  main->monitors.clear();
  EXPECT_EQ(window("current_monitor"), "null");
  EXPECT_EQ(window("primary_monitor"), "null");
  EXPECT_EQ(window("available_monitors"), "[]");
  EXPECT_EQ(window("monitor_from_point", json::object{{"x", 0}, {"y", 0}}),
            "null");
}

// No label acts on main; two toggles on main leave it restored, and side's counter of 1 shows each
// call reaches only its target window.
TEST_F(WindowModule, ToggleMaximizeMaximisesThenRestores) {
  EXPECT_EQ(window("internal_toggle_maximize"), "null");
  EXPECT_TRUE(main->maximized);
  EXPECT_EQ(window("is_maximized"), "true");
  EXPECT_EQ(window("internal_toggle_maximize", json::object{{"label", "main"}}),
            "null");
  EXPECT_FALSE(main->maximized);
  EXPECT_EQ(window("internal_toggle_maximize", json::object{{"label", "side"}}),
            "null");
  EXPECT_EQ(main->toggles, 2);
  EXPECT_EQ(side->toggles, 1);
}

// With maximizable false, a window that is not maximized is not toggled at all, yet a maximized
// one is still restored.
TEST_F(WindowModule, AWindowThatCannotBeMaximisedIsOnlyRestored) {
  main->maximizable = false;
  EXPECT_EQ(window("internal_toggle_maximize"), "null");
  EXPECT_EQ(main->toggles, 0);
  main->maximized = true;
  EXPECT_EQ(window("internal_toggle_maximize"), "null");
  EXPECT_FALSE(main->maximized);
}

// Unknown and empty labels report not found; a missing or wrongly typed argument reports that
// argument and the command by name.
TEST_F(WindowModule, LabelsAndArgumentsThatDoNotFit) {
  const Case cases[] = {
      {"title", json::object{{"label", "nowhere"}}, "error: window not found"},
      {"internal_toggle_maximize", json::object{{"label", "nowhere"}},
       "error: window not found"},
      {"is_maximized", json::object{{"label", ""}}, "error: window not found"},
      {"title", json::object{{"label", 5}},
       "error: invalid args `label` for command `title`: invalid type: integer "
       "`5`, expected a string"},
      {"monitor_from_point", json::object{{"x", 1}},
       "error: invalid args `y` for command `monitor_from_point`: command "
       "monitor_from_point missing required key y"},
      {"monitor_from_point", json::object{{"x", "1"}, {"y", 1}},
       "error: invalid args `x` for command `monitor_from_point`: invalid "
       "type: string \"1\", expected f64"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(window(c.command, c.args), c.reply) << c.command << " " << c.args;
  // None of the failed calls reached main's toggle_maximize.
  EXPECT_EQ(main->toggles, 0);
}

// Once main, the window unlabelled calls answer for, is gone, the screen queries and an unlabelled
// title fail, while a labelled query and the window list still work.
TEST_F(WindowModule, ScreenQueriesNeedTheCallersWindow) {
  t.app->windows().remove("main");
  for (const char *command : {"current_monitor", "primary_monitor",
                              "available_monitors", "cursor_position"})
    EXPECT_EQ(window(command), "error: window not found") << command;
  EXPECT_EQ(window("title"), "error: window not found");
  EXPECT_EQ(window("title", json::object{{"label", "side"}}), R"("side")");
  EXPECT_EQ(window("get_all_windows"), R"(["side"])");
}

// The permission table refuses set_title before any window is touched, so the title keeps its
// default.
TEST_F(WindowModule, ChangingTheWindowIsRefused) {
  EXPECT_EQ(window("set_title", json::object{{"value", "x"}}),
            "error: Command plugin:window|set_title not allowed by ACL");
  EXPECT_EQ(main->title_text, "VELOMARCH APP");
}

// The test app's own webview is main in window main, and a second webview inner sits in window
// side; unlabelled queries answer for main, and internal_toggle_devtools replies null.
TEST_F(WindowModule, WebviewQueries) {
  t.webview->rect = {{0, 0}, {1536, 1152}};
  auto other = std::make_shared<testing::FakeWebview>("inner", "side");
  other->rect = {{10, 20}, {300, 200}};
  t.app->webviews().add(other);
  const json::object inner{{"label", "inner"}};
  const Case cases[] = {
      {"get_all_webviews", json::object{},
       R"([{"label":"inner","windowLabel":"side"},{"label":"main","windowLabel":"main"}])"},
      {"webview_position", json::object{}, R"({"x":0,"y":0})"},
      {"webview_size", json::object{}, R"({"width":1536,"height":1152})"},
      {"webview_position", inner, R"({"x":10,"y":20})"},
      {"webview_size", inner, R"({"width":300,"height":200})"},
      {"internal_toggle_devtools", json::object{}, "null"},
      {"webview_size", json::object{{"label", "nowhere"}},
       "error: webview not found"},
      {"internal_toggle_devtools", json::object{{"label", "nowhere"}},
       "error: webview not found"},
      {"webview_position", json::object{{"label", true}},
       "error: invalid args `label` for command `webview_position`: invalid "
       "type: boolean `true`, expected a string"},
  };
  // These go to the webview module, so call is used directly instead of window.
  for (const Case &c : cases)
    EXPECT_EQ(call("webview", c.command, c.args), c.reply)
        << c.command << " " << c.args;
}

} // namespace
} // namespace velomarch::modules
