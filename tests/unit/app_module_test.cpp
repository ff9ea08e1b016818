// The app module through the real bridge: what the application says about itself, the bundle type
// read from the packaging marker, and page listeners for application events on their channels.
#include "modules/app_module.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "module_calls.hpp"
#include "modules/app_listeners.hpp"
#include "modules/packaging_marker.hpp"

namespace velomarch::modules {
namespace {
using testing::call_command;

// Fixture over a TestApp wired through the real bridge; call sends a command key and JSON
// arguments via call_command and returns the answer as text, either the result's JSON or an
// "error: ..." line.
class AppModule : public ::testing::Test {
 protected:
  std::string call(std::string_view key, const json::value& args = json::object{}) {
    return call_command(t, key, args);
  }
  // Clears the fake webview's record first, so the returned list holds only the scripts that this
  // action caused to be evaluated.
  std::vector<std::string> evaluated_after(const std::function<void()>& action) {
    t.webview->clear_evaluated();
    action();
    return t.webview->evaluated();
  }
  // The AppListeners held in the app's services, the same object that the register_listener and
  // remove_listener commands change.
  std::shared_ptr<AppListeners> listeners() { return t.app->services().app_listeners; }

  testing::TestApp t;
};

// Builds the exact script expected for one delivery; index counts the deliveries on that channel,
// starting at 0.
std::string message_script(int channel, std::string_view message, int index) {
  return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(channel) + ", { message: " + std::string(message) +
         ", index: " + std::to_string(index) + " })";
}
// The closing script for a channel; its index follows the last message, so after messages 0 and 1
// the end carries 2.
std::string end_script(int channel, int index) {
  return "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(channel) +
         ", { end: true, index: " + std::to_string(index) + " })";
}

TEST_F(AppModule, AnswersWhatTheApplicationIs) {
  // Answers are serialised JSON, so strings come back with their quotes.
  EXPECT_EQ(call("plugin:app|version"), R"("0.1.2")");
  EXPECT_EQ(call("plugin:app|name"), R"("VELOMARCH")");
  EXPECT_EQ(call("plugin:app|identifier"), R"("velomarch.com.app-windows")");
  EXPECT_EQ(call("plugin:app|bundle_type"), R"("nsis")");
  EXPECT_EQ(call("plugin:app|supports_multiple_windows"), "true");
  const std::string shell_version = call("plugin:app|shell_version");
  // Only the quoted three-part numeric form is checked here; the next assertion pins the value to
  // kShellVersion.
  EXPECT_TRUE(std::regex_match(shell_version, std::regex(R"("\d+\.\d+\.\d+")"))) << shell_version;
  // Built with append, not "\"" + std::string(...): GCC 12 reports a false -Wrestrict on the latter.
  EXPECT_EQ(shell_version, std::string("\"").append(kShellVersion).append("\""));
}

TEST_F(AppModule, UngrantedAppCommandsAndTheMissingTrayAreRefused) {
  // app_show is a known command that the ACL refuses, while tray is permitted but has no handler,
  // so the two errors differ.
  EXPECT_EQ(call("plugin:app|app_show"), "error: Command plugin:app|app_show not allowed by ACL");
  // Granted, but no tray extension is registered.
  EXPECT_EQ(call("plugin:tray|new"), "error: Command new not found");
}

TEST(PackagingMarker, ThisBuildNamesNsis) {
  // The marker has the length that bundle_type_of requires, and its ending selects "nsis".
  EXPECT_EQ(packaging_marker(), "__VELOMARCH_BUNDLE_TYPE_NSS");
  EXPECT_EQ(packaging_marker().size(), kPackagingMarkerLength);
  EXPECT_EQ(bundle_type_of(packaging_marker()), "nsis");
}

TEST(PackagingMarker, LastThreeCharactersOfA27CharacterMarkerNameTheBundleType) {
  const std::string base = "__VELOMARCH_BUNDLE_TYPE_";
  struct Case {
    std::string marker;
    std::optional<std::string_view> type;
  };
  // Only a marker of exactly the required length that ends in one of the known uppercase codes
  // maps to a type. Lowercase, unknown codes, a marker one character longer or shorter, and the
  // empty string all give nullopt. The code "APP" maps to "appimage", not to its own letters.
  const std::vector<Case> cases = {
      {base + "DEB", "deb"},
      {base + "RPM", "rpm"},
      {base + "APP", "appimage"},
      {base + "MSI", "msi"},
      {base + "NSS", "nsis"},
      {"abcdefghijklmnopqrstuvwxNSS", "nsis"},  // only the length and the end count
      {base + "nss", std::nullopt},
      {base + "EXE", std::nullopt},
      {base + "NS_", std::nullopt},
      {base + "NSSX", std::nullopt},
      {base.substr(1) + "NSS", std::nullopt},
      {"NSS", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(bundle_type_of(c.marker), c.type) << c.marker;
}

// Channels 41 and 42 listen to "resumed" and 43 to "other"; the handler string carries the channel
// id after the prefix, and registering returns null.
TEST_F(AppModule, ListenersHearApplicationEventsOnTheirChannelUntilRemoved) {
  EXPECT_EQ(call("plugin:app|register_listener", json::object{{"event", "resumed"}, {"handler", "__CHANNEL__:41"}}),
            "null");
  EXPECT_EQ(call("plugin:app|register_listener", json::object{{"event", "resumed"}, {"handler", "__CHANNEL__:42"}}),
            "null");
  EXPECT_EQ(call("plugin:app|register_listener", json::object{{"event", "other"}, {"handler", "__CHANNEL__:43"}}),
            "null");

  // deliver returns the number of listeners reached, here 2 because channel 43 waits for another
  // event; the scripts follow registration order.
  auto scripts = evaluated_after([&] { EXPECT_EQ(listeners()->deliver("resumed", json::object{{"a", 1}}), 2u); });
  EXPECT_EQ(scripts,
            (std::vector<std::string>{message_script(41, R"({"a":1})", 0), message_script(42, R"({"a":1})", 0)}));
  // The second delivery carries index 1 on both channels, and a null payload is written as null.
  scripts = evaluated_after([&] { listeners()->deliver("resumed", nullptr); });
  EXPECT_EQ(scripts, (std::vector<std::string>{message_script(41, "null", 1), message_script(42, "null", 1)}));

  // Removal ends the channel, so the page lets its callback go.
  scripts = evaluated_after([&] {
    EXPECT_EQ(call("plugin:app|remove_listener", json::object{{"event", "resumed"}, {"channelId", 41}}), "null");
  });
  // Removing channel 41 evaluates its end script with index 2, the next index after its two
  // messages.
  EXPECT_EQ(scripts, std::vector<std::string>{end_script(41, 2)});
  scripts = evaluated_after([&] { listeners()->deliver("resumed", true); });
  // Channel 42 keeps its own count, so its third message has index 2.
  EXPECT_EQ(scripts, std::vector<std::string>{message_script(42, "true", 2)});

  // Removing again, or under another event name, changes nothing.
  EXPECT_EQ(call("plugin:app|remove_listener", json::object{{"event", "resumed"}, {"channelId", 41}}), "null");
  // Removal matches the event and the channel id together, so 42 under "other" stays; removing
  // nothing still returns null and not an error.
  EXPECT_EQ(call("plugin:app|remove_listener", json::object{{"event", "other"}, {"channelId", 42}}), "null");
  // The two that remain are 42 on "resumed" and 43 on "other".
  EXPECT_EQ(listeners()->size(), 2u);
  EXPECT_EQ(listeners()->deliver("nobody-listens", nullptr), 0u);
}

TEST_F(AppModule, ListenerArgumentsFailWithTheExtractorsTexts) {
  struct Case {
    std::string key;
    json::value args;
    std::string expected;
  };
  // Each failure names the argument and the command, then gives the extractor's own text. The
  // handler must be the channel prefix followed by a number. channelId must be a u32, so a channel
  // string is refused.
  const std::vector<Case> cases = {
      {"plugin:app|register_listener", json::object{{"handler", "__CHANNEL__:1"}},
       "error: invalid args `event` for command `register_listener`: command register_listener missing required key "
       "event"},
      {"plugin:app|register_listener", json::object{{"event", 5}, {"handler", "__CHANNEL__:1"}},
       "error: invalid args `event` for command `register_listener`: invalid type: integer `5`, expected a string"},
      {"plugin:app|register_listener", json::object{{"event", "x"}},
       "error: invalid args `handler` for command `register_listener`: command register_listener missing required "
       "key handler"},
      {"plugin:app|register_listener", json::object{{"event", "x"}, {"handler", "1"}},
       "error: invalid args `handler` for command `register_listener`: invalid channel string"},
      {"plugin:app|register_listener", json::object{{"event", "x"}, {"handler", "__CHANNEL__:x"}},
       "error: invalid args `handler` for command `register_listener`: invalid channel ID"},
      {"plugin:app|remove_listener", json::object{{"event", "x"}},
       "error: invalid args `channelId` for command `remove_listener`: command remove_listener missing required key "
       "channelId"},
      {"plugin:app|remove_listener", json::object{{"event", "x"}, {"channelId", "__CHANNEL__:1"}},
       "error: invalid args `channelId` for command `remove_listener`: invalid type: string \"__CHANNEL__:1\", "
       "expected u32"},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.key, c.args), c.expected) << c.key << " " << json::serialize(c.args);
  // A failed registration leaves no listener behind.
  EXPECT_EQ(listeners()->size(), 0u);
}

}  // namespace
}  // namespace velomarch::modules
