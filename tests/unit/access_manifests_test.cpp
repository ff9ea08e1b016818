// The shipped extension manifests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "access/permission_set.hpp"
#include "case_name.hpp"

namespace velomarch::access {
namespace {

using ::testing::ElementsAre;

// Looks up a shipped manifest by key; a missing key records a test failure that names the key.
const ExtensionManifest& manifest(std::string_view key) {
  auto it = manifests().find(key);
  EXPECT_NE(it, manifests().end()) << key;
  return it->second;
}

// The map iterates in key order, so the expected list is sorted; core comes before core:app
// because it is a prefix of it. Each manifest's own key must equal its map key.
TEST(Manifests, ElevenInKeyOrder) {
  std::vector<std::string> keys;
  for (const auto& [key, m] : manifests()) {
    keys.push_back(key);
    EXPECT_EQ(m.key, key);
  }
  EXPECT_THAT(keys, ElementsAre("core", "core:app", "core:event", "core:image", "core:menu", "core:path",
                                "core:resources", "core:tray", "core:webview", "core:window", "opener"));
}

// Commands are counted as extension key plus command name, so the same name in two manifests
// counts twice. 333 is twice 166 plus one: every command has an allow and a deny rule, and opener
// adds its scope-only allow-default-urls.
TEST(Manifests, HoldThreeHundredThirtyThreeRulesOverOneHundredSixtySixCommands) {
  std::size_t rules = 0;
  std::set<std::string> commands;
  for (const auto& [key, m] : manifests()) {
    rules += m.rules.size();
    for (const auto& [id, rule] : m.rules)
      for (const auto& c : rule.allowed_commands) commands.insert(key + "|" + c);
  }
  EXPECT_EQ(rules, 333u);
  EXPECT_EQ(commands.size(), 166u);
}

// One case: a manifest key and the number of commands it should allow. The counts below sum to
// 166, matching the total above.
struct CommandCount {
  const char* key;
  std::size_t commands;
};

// In failure messages, a parameter prints as its key alone.
std::ostream& operator<<(std::ostream& os, const CommandCount& c) { return os << c.key; }

class ManifestCommands : public ::testing::TestWithParam<CommandCount> {};

// Each command has exactly an allow- and a deny- rule, named with hyphens, with no scope.
TEST_P(ManifestCommands, EachCommandHasAnAllowAndADenyRule) {
  const auto& m = manifest(GetParam().key);
  std::size_t allow_rules = 0;
  for (const auto& [id, rule] : m.rules) {
    EXPECT_EQ(id, rule.identifier);
    // Rules that name no command, like opener's allow-default-urls, are skipped and not counted.
    if (rule.allowed_commands.empty() && rule.denied_commands.empty()) continue;
    const bool allow = !rule.allowed_commands.empty();
    // A command rule names exactly one command on exactly one side; the assertion ends the case
    // before front() is read.
    ASSERT_EQ(rule.allowed_commands.size() + rule.denied_commands.size(), 1u) << id;
    const std::string& command = allow ? rule.allowed_commands.front() : rule.denied_commands.front();
    std::string hyphenated = command;
    for (char& c : hyphenated)
      if (c == '_') c = '-';
    // Example: command set_as_app_menu needs id allow-set-as-app-menu, and the next check requires
    // its partner deny-set-as-app-menu.
    EXPECT_EQ(id, (allow ? "allow-" : "deny-") + hyphenated);
    EXPECT_EQ(m.rules.count((allow ? "deny-" : "allow-") + hyphenated), 1u) << id;
    EXPECT_FALSE(rule.scope_allow || rule.scope_deny) << id;
    EXPECT_FALSE(rule.description || rule.platforms || rule.version) << id;
    allow_rules += allow;
  }
  EXPECT_EQ(allow_rules, GetParam().commands);
  // Apart from its rules, each manifest has only a default group, named default with an empty
  // description, and no scope schema.
  EXPECT_TRUE(m.groups.empty());
  EXPECT_FALSE(m.scope_schema);
  ASSERT_TRUE(m.default_group);
  EXPECT_EQ(m.default_group->identifier, "default");
  EXPECT_EQ(m.default_group->description, "");
}

// Case names come from the keys with punctuation replaced, so core:app runs as core_app.
INSTANTIATE_TEST_SUITE_P(All, ManifestCommands,
                         ::testing::Values(CommandCount{"core", 0}, CommandCount{"core:app", 15},
                                           CommandCount{"core:event", 4}, CommandCount{"core:image", 5},
                                           CommandCount{"core:menu", 22}, CommandCount{"core:path", 8},
                                           CommandCount{"core:resources", 1}, CommandCount{"core:tray", 12},
                                           CommandCount{"core:webview", 18}, CommandCount{"core:window", 78},
                                           CommandCount{"opener", 3}),
                         case_names::by([](const CommandCount& c) { return c.key; }));

// Member order is checked as stored, not sorted. Core's default group lists the other extensions'
// default groups, and the rest list allow rule ids.
TEST(Manifests, DefaultGroupsKeepTheirStoredOrder) {
  EXPECT_THAT(manifest("core").default_group->members,
              ElementsAre("core:path:default", "core:event:default", "core:window:default", "core:webview:default",
                          "core:app:default", "core:image:default", "core:resources:default", "core:menu:default",
                          "core:tray:default"));
  EXPECT_THAT(manifest("core:app").default_group->members,
              ElementsAre("allow-version", "allow-name", "allow-shell-version", "allow-identifier", "allow-bundle-type",
                          "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"));
  EXPECT_THAT(manifest("core:webview").default_group->members,
              ElementsAre("allow-get-all-webviews", "allow-webview-position", "allow-webview-size",
                          "allow-internal-toggle-devtools"));
  EXPECT_THAT(manifest("opener").default_group->members,
              ElementsAre("allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"));
  // The larger groups are checked by size and last member only.
  EXPECT_EQ(manifest("core:window").default_group->members.size(), 28u);
  EXPECT_EQ(manifest("core:window").default_group->members.back(), "allow-internal-toggle-maximize");
  EXPECT_EQ(manifest("core:menu").default_group->members.size(), 22u);
}

TEST(Manifests, CoreHasNoRules) { EXPECT_TRUE(manifest("core").rules.empty()); }

// allow-default-urls names no commands and only widens opener's allowed URLs, with its four
// entries in stored order. Seven rules are opener's three commands times an allow and deny pair,
// plus this one.
TEST(Manifests, OpenerDefaultUrlsRuleCarriesOnlyScope) {
  const auto& rules = manifest("opener").rules;
  auto it = rules.find("allow-default-urls");
  ASSERT_NE(it, rules.end());
  const PermissionRule& r = it->second;
  EXPECT_TRUE(r.allowed_commands.empty());
  EXPECT_TRUE(r.denied_commands.empty());
  EXPECT_FALSE(r.scope_deny);
  ASSERT_TRUE(r.scope_allow);
  std::vector<std::string> entries;
  for (const auto& v : *r.scope_allow) entries.push_back(json::serialize(v));
  EXPECT_THAT(entries, ElementsAre(R"({"url":"mailto:*"})", R"({"url":"tel:*"})", R"({"url":"http://*"})",
                                   R"({"url":"https://*"})"));
  EXPECT_EQ(rules.size(), 7u);
}

TEST(Manifests, MultiWordCommandsAreNamedWithHyphens) {
  const auto& menu = manifest("core:menu").rules;
  ASSERT_EQ(menu.count("allow-set-as-app-menu"), 1u);
  EXPECT_THAT(menu.at("allow-set-as-app-menu").allowed_commands, ElementsAre("set_as_app_menu"));
  EXPECT_THAT(menu.at("deny-set-as-app-menu").denied_commands, ElementsAre("set_as_app_menu"));
  const auto& app = manifest("core:app").rules;
  EXPECT_THAT(app.at("allow-shell-version").allowed_commands, ElementsAre("shell_version"));
}

// Examples of the naming helpers: underscores become hyphens after the allow or deny prefix, the
// extension name drops a core: prefix, and a command key joins plugin:, the extension and the
// command with a bar.
TEST(PermissionNames, IdentifierKeyAndExtension) {
  EXPECT_EQ(permission_identifier("allow", "set_as_windows_menu_for_nsapp"), "allow-set-as-windows-menu-for-nsapp");
  EXPECT_EQ(permission_identifier("deny", "close"), "deny-close");
  EXPECT_EQ(extension_name("core:window"), "window");
  EXPECT_EQ(extension_name("opener"), "opener");
  EXPECT_EQ(command_key("window", "title"), "plugin:window|title");
}

}  // namespace
}  // namespace velomarch::access
