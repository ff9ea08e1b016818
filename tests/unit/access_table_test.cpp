// The table the application's capability resolves to.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/permission_set.hpp"
#include "case_name.hpp"

namespace velomarch::access {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Example: keys("app", {"name"}) gives plugin:app|name.
std::vector<std::string> keys(std::string_view extension, std::vector<std::string_view> commands) {
  std::vector<std::string> out;
  for (auto c : commands) out.push_back("plugin:" + std::string(extension) + "|" + std::string(c));
  return out;
}

// Typed out by hand, extension by extension, in sorted order.
std::vector<std::string> expected_keys() {
  // Extensions and their commands are both typed in sorted order, and the test requires the table
  // to list its keys in this same order. The length is 8+4+5+22+2+8+1+12+4+28 = 94.
  std::vector<std::vector<std::string>> parts = {
      keys("app", {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "shell_version",
                   "supports_multiple_windows", "version"}),
      keys("event", {"emit", "emit_to", "listen", "unlisten"}),
      keys("image", {"from_bytes", "from_path", "new", "rgba", "size"}),
      keys("menu", {"append",
                    "create_default",
                    "get",
                    "insert",
                    "is_checked",
                    "is_enabled",
                    "items",
                    "new",
                    "popup",
                    "prepend",
                    "remove",
                    "remove_at",
                    "set_accelerator",
                    "set_as_app_menu",
                    "set_as_help_menu_for_nsapp",
                    "set_as_window_menu",
                    "set_as_windows_menu_for_nsapp",
                    "set_checked",
                    "set_enabled",
                    "set_icon",
                    "set_text",
                    "text"}),
      keys("opener", {"open_url", "reveal_item_in_dir"}),
      keys("path",
           {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory"}),
      keys("resources", {"close"}),
      keys("tray",
           {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
            "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}),
      keys("webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}),
      keys("window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                      "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                      "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                      "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                      "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                      "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                      "scale_factor",       "scene_identifier",   "theme",           "title"}),
  };
  std::vector<std::string> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

class ResolvedTable : public ::testing::Test {
 protected:
  // The table is built once for the whole suite and shared by every test, including the
  // parameterised UngrantedKey cases.
  static void SetUpTestSuite() { table_ = build_access_table(); }
  static std::shared_ptr<const AccessTable> table_;
};
std::shared_ptr<const AccessTable> ResolvedTable::table_;

// The size check guards the hand-typed list itself before it is compared, element by element and
// in order, with the table.
TEST_F(ResolvedTable, AllowsExactlyTheNinetyFourKeys) {
  std::vector<std::string> actual;
  for (const auto& [key, grants] : table_->allowed()) actual.push_back(key);
  const auto expected = expected_keys();
  ASSERT_EQ(expected.size(), 94u);
  EXPECT_THAT(actual, ElementsAreArray(expected));
}

// Every grant is local and applies only to the window matched by the exact, case-sensitive pattern
// main. It has no webview patterns and no command scope.
TEST_F(ResolvedTable, EveryKeyHasOneLocalGrantForMainOnly) {
  for (const auto& [key, grants] : table_->allowed()) {
    ASSERT_EQ(grants.size(), 1u) << key;
    const CommandGrant& g = grants.front();
    EXPECT_EQ(g.origin.kind, OriginKind::Kind::Local) << key;
    EXPECT_FALSE(g.origin.url_pattern) << key;
    ASSERT_EQ(g.window_patterns.size(), 1u) << key;
    EXPECT_EQ(g.window_patterns.front().text(), "main") << key;
    EXPECT_TRUE(g.window_patterns.front().matches("main")) << key;
    EXPECT_FALSE(g.window_patterns.front().matches("Main")) << key;
    EXPECT_TRUE(g.webview_patterns.empty()) << key;
    EXPECT_FALSE(g.command_scope_id) << key;
  }
}

// Nothing is denied, so lookups of a denied key and of command scope 0 both come back null.
TEST_F(ResolvedTable, DeniesNothingAndHasNoCommandScopesOrApplicationManifest) {
  EXPECT_TRUE(table_->denied().empty());
  EXPECT_TRUE(table_->command_scopes().empty());
  EXPECT_FALSE(table_->has_application_manifest());
  EXPECT_EQ(table_->find_denied("plugin:window|title"), nullptr);
  EXPECT_EQ(table_->command_scope(0), nullptr);
}

// Only opener has a global scope, carrying the four URL entries of allow-default-urls in manifest
// order. Other names, including window and the __app-acl__ key, have none.
TEST_F(ResolvedTable, OpenerGlobalScopeListsTheFourUrlEntriesInOrder) {
  ASSERT_EQ(table_->global_scopes().size(), 1u);
  const ScopeLists* scope = table_->global_scope("opener");
  ASSERT_NE(scope, nullptr);
  std::vector<std::string> allow;
  for (const auto& v : scope->allow) allow.push_back(json::serialize(v));
  EXPECT_THAT(allow, ElementsAre(R"({"url":"mailto:*"})", R"({"url":"tel:*"})", R"({"url":"http://*"})",
                                 R"({"url":"https://*"})"));
  EXPECT_TRUE(scope->deny.empty());
  EXPECT_EQ(table_->global_scope("__app-acl__"), nullptr);
  EXPECT_EQ(table_->global_scope("window"), nullptr);
}

// Reuses the suite's shared table, with a key text as the parameter.
class UngrantedKey : public ResolvedTable, public ::testing::WithParamInterface<const char*> {};

TEST_P(UngrantedKey, HasNoGrant) { EXPECT_EQ(table_->find_allowed(GetParam()), nullptr); }

// Commands that manifests define but that are not granted, plus malformed keys: an unknown bare
// command, an extra bar segment, no command, wrong case, a core: prefix left in, and hyphens where
// underscores belong. Case names come from the key text, so plugin:window|close runs as
// plugin_window_close.
INSTANTIATE_TEST_SUITE_P(DefinedButNotGranted, UngrantedKey,
                         ::testing::Values("plugin:window|start_dragging", "plugin:window|close",
                                           "plugin:window|set_title", "plugin:webview|create_webview_window",
                                           "plugin:app|app_hide", "plugin:opener|open_path", "greet",
                                           "plugin:window|title|extra", "plugin:window", "plugin:Window|title",
                                           "plugin:core:window|title", "plugin:app|shell-version"),
                         case_names::by_text());

// The internal toggles and shell_version must each have a grant in the table.
TEST_F(ResolvedTable, GrantsTheInternalTogglesAndShellVersion) {
  EXPECT_NE(table_->find_allowed("plugin:window|internal_toggle_maximize"), nullptr);
  EXPECT_NE(table_->find_allowed("plugin:webview|internal_toggle_devtools"), nullptr);
  EXPECT_NE(table_->find_allowed("plugin:app|shell_version"), nullptr);
}

}  // namespace
}  // namespace velomarch::access
