/*
 * Builds the shipped extension manifests from the constexpr tables below. Each ManifestSource row
 * becomes one ExtensionManifest: an allow- and a deny- rule for every command, then any scope-only
 * rules, then a default group that copies the row's member identifiers. build_manifests walks
 * kManifests and inserts each manifest under its key. The tables are static string_views, and the
 * builders copy every value they keep into std::string. The groups map and scope_schema are left
 * empty for all rows.
 */
#include "access/permission_catalogue.hpp"

#include <span>

namespace velomarch::access {
namespace {

// A rule that names no command and only widens its extension's scope, entries {"<field>": value}.
struct ScopeRuleSource {
  // The rule's name inside its manifest, used exactly as written rather than passed through
  // permission_identifier; a default group refers to the rule by this name.
  std::string_view identifier;
  // The JSON key that every scope entry of this rule gets.
  std::string_view field;
  // One scope entry per value, kept in this order.
  std::span<const std::string_view> allow;
};

// One manifest's source row; `key` becomes both ExtensionManifest::key and the rule's key in the
// ManifestMap.
struct ManifestSource {
  std::string_view key;
  std::span<const std::string_view> commands;  // each gets an allow- and a deny- rule
  // Copied verbatim into the default group. Bare names refer to rules of this manifest;
  // "key:identifier" names refer to another manifest, as every entry of kCoreDefault does.
  std::span<const std::string_view> default_members;
  // Empty by default, so rows without scope rules can leave it out.
  std::span<const ScopeRuleSource> scope_rules = {};
};

// Data tables, laid out by hand.
// clang-format off
constexpr std::string_view kCoreDefault[] = {
    "core:path:default", "core:event:default", "core:window:default", "core:webview:default", "core:app:default",
    "core:image:default", "core:resources:default", "core:menu:default", "core:tray:default"};

// Bare snake_case command names; add_command_rules turns "shell_version" into the rules
// "allow-shell-version" and "deny-shell-version".
constexpr std::string_view kAppCommands[] = {
    "version", "name", "shell_version", "identifier", "bundle_type", "register_listener", "remove_listener",
    "supports_multiple_windows", "app_hide", "app_show", "default_window_icon", "fetch_data_store_identifiers",
    "remove_data_store", "set_app_theme", "set_dock_visibility"};
// Grants only the first eight of the fifteen app commands; commands such as app_hide and
// set_app_theme still get rules but are not in the default group.
constexpr std::string_view kAppDefault[] = {
    "allow-version", "allow-name", "allow-shell-version", "allow-identifier", "allow-bundle-type",
    "allow-register-listener", "allow-remove-listener", "allow-supports-multiple-windows"};

constexpr std::string_view kEventCommands[] = {
    "listen", "unlisten", "emit", "emit_to"};
// Covers all four event commands.
constexpr std::string_view kEventDefault[] = {
    "allow-listen", "allow-unlisten", "allow-emit", "allow-emit-to"};

constexpr std::string_view kImageCommands[] = {
    "new", "from_bytes", "from_path", "rgba", "size"};
// Covers all five image commands.
constexpr std::string_view kImageDefault[] = {
    "allow-new", "allow-from-bytes", "allow-from-path", "allow-rgba", "allow-size"};

constexpr std::string_view kMenuCommands[] = {
    "new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup", "create_default",
    "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled", "set_enabled", "set_accelerator",
    "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp", "is_checked", "set_checked", "set_icon"};
// Covers all twenty-two menu commands, in the same order.
constexpr std::string_view kMenuDefault[] = {
    "allow-new", "allow-append", "allow-prepend", "allow-insert", "allow-remove", "allow-remove-at", "allow-items",
    "allow-get", "allow-popup", "allow-create-default", "allow-set-as-app-menu", "allow-set-as-window-menu",
    "allow-text", "allow-set-text", "allow-is-enabled", "allow-set-enabled", "allow-set-accelerator",
    "allow-set-as-windows-menu-for-nsapp", "allow-set-as-help-menu-for-nsapp", "allow-is-checked",
    "allow-set-checked", "allow-set-icon"};

constexpr std::string_view kPathCommands[] = {
    "resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename", "is_absolute"};
// Covers all eight path commands.
constexpr std::string_view kPathDefault[] = {
    "allow-resolve-directory", "allow-resolve", "allow-normalize", "allow-join", "allow-dirname", "allow-extname",
    "allow-basename", "allow-is-absolute"};

constexpr std::string_view kResourcesCommands[] = {
    "close"};
// The single resources command, granted by default.
constexpr std::string_view kResourcesDefault[] = {
    "allow-close"};

constexpr std::string_view kTrayCommands[] = {
    "new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip", "set_title", "set_visible",
    "set_temp_dir_path", "set_icon_as_template", "set_icon_with_as_template", "set_show_menu_on_left_click"};
// Covers all twelve tray commands.
constexpr std::string_view kTrayDefault[] = {
    "allow-new", "allow-get-by-id", "allow-remove-by-id", "allow-set-icon", "allow-set-menu", "allow-set-tooltip",
    "allow-set-title", "allow-set-visible", "allow-set-temp-dir-path", "allow-set-icon-as-template",
    "allow-set-icon-with-as-template", "allow-set-show-menu-on-left-click"};

constexpr std::string_view kWebviewCommands[] = {
    "get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools", "clear_all_browsing_data",
    "create_webview", "create_webview_window", "print", "reparent", "set_webview_auto_resize",
    "set_webview_background_color", "set_webview_focus", "set_webview_position", "set_webview_size",
    "set_webview_zoom", "webview_close", "webview_hide", "webview_show"};
// Only the first four of the eighteen webview commands; creating, closing, resizing and the other
// setters have rules but no default grant.
constexpr std::string_view kWebviewDefault[] = {
    "allow-get-all-webviews", "allow-webview-position", "allow-webview-size", "allow-internal-toggle-devtools"};

constexpr std::string_view kWindowCommands[] = {
    "get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
    "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable", "is_maximizable",
    "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor", "primary_monitor",
    "monitor_from_point", "available_monitors", "cursor_position", "theme", "is_always_on_top", "activity_name",
    "scene_identifier", "internal_toggle_maximize", "center", "close", "create", "destroy", "hide", "maximize",
    "minimize", "request_user_attention", "set_always_on_bottom", "set_always_on_top", "set_background_color",
    "set_badge_count", "set_badge_label", "set_closable", "set_content_protected", "set_cursor_grab",
    "set_cursor_icon", "set_cursor_position", "set_cursor_visible", "set_decorations", "set_effects", "set_enabled",
    "set_focus", "set_focusable", "set_fullscreen", "set_icon", "set_ignore_cursor_events", "set_max_size",
    "set_maximizable", "set_min_size", "set_minimizable", "set_overlay_icon", "set_position", "set_progress_bar",
    "set_resizable", "set_shadow", "set_simple_fullscreen", "set_size", "set_size_constraints", "set_skip_taskbar",
    "set_theme", "set_title", "set_title_bar_style", "set_visible_on_all_workspaces", "show", "start_dragging",
    "start_resize_dragging", "toggle_maximize", "unmaximize", "unminimize"};
// The first twenty-eight window commands, up to internal_toggle_maximize; every later command
// (center, close, set_size and the rest) gets rules but is not granted by default.
constexpr std::string_view kWindowDefault[] = {
    "allow-get-all-windows", "allow-scale-factor", "allow-inner-position", "allow-outer-position", "allow-inner-size",
    "allow-outer-size", "allow-is-fullscreen", "allow-is-minimized", "allow-is-maximized", "allow-is-focused",
    "allow-is-decorated", "allow-is-resizable", "allow-is-maximizable", "allow-is-minimizable", "allow-is-closable",
    "allow-is-visible", "allow-is-enabled", "allow-title", "allow-current-monitor", "allow-primary-monitor",
    "allow-monitor-from-point", "allow-available-monitors", "allow-cursor-position", "allow-theme",
    "allow-is-always-on-top", "allow-activity-name", "allow-scene-identifier", "allow-internal-toggle-maximize"};

constexpr std::string_view kOpenerCommands[] = {
    "open_url", "reveal_item_in_dir", "open_path"};
// The first two entries are generated command rules; "allow-default-urls" is the scope rule from
// kOpenerScopeRules. open_path has rules but is not in the default group.
constexpr std::string_view kOpenerDefault[] = {
    "allow-open-url", "allow-reveal-item-in-dir", "allow-default-urls"};
// Each value becomes one entry {"url": value} in the scope_allow of allow-default-urls, giving
// four entries.
constexpr std::string_view kOpenerDefaultUrls[] = {
    "mailto:*", "tel:*", "http://*", "https://*"};
// Its identifier must match the "allow-default-urls" member of kOpenerDefault, because the group
// refers to the rule by that exact text.
constexpr ScopeRuleSource kOpenerScopeRules[] = {{"allow-default-urls", "url", kOpenerDefaultUrls}};
// clang-format on

// In key order, the order the manifests are built in.
constexpr ManifestSource kManifests[] = {
    {"core", {}, kCoreDefault},
    {"core:app", kAppCommands, kAppDefault},
    {"core:event", kEventCommands, kEventDefault},
    {"core:image", kImageCommands, kImageDefault},
    {"core:menu", kMenuCommands, kMenuDefault},
    {"core:path", kPathCommands, kPathDefault},
    {"core:resources", kResourcesCommands, kResourcesDefault},
    {"core:tray", kTrayCommands, kTrayDefault},
    {"core:webview", kWebviewCommands, kWebviewDefault},
    {"core:window", kWindowCommands, kWindowDefault},
    {"opener", kOpenerCommands, kOpenerDefault, kOpenerScopeRules},
};

// Example: "remove_at" yields "allow-remove-at" with allowed_commands {"remove_at"} and
// "deny-remove-at" with denied_commands {"remove_at"}; the rules keep the bare command, not the
// hyphenated form.
void add_command_rules(ExtensionManifest& m, std::string_view command) {
  PermissionRule allow{permission_identifier("allow", command)};
  allow.allowed_commands.emplace_back(command);
  PermissionRule deny{permission_identifier("deny", command)};
  deny.denied_commands.emplace_back(command);
  // std::map::emplace leaves an existing entry in place. So if two commands map to the same
  // identifier, such as "a_b" and "a-b", only the first command's rules are kept.
  m.rules.emplace(allow.identifier, std::move(allow));
  m.rules.emplace(deny.identifier, std::move(deny));
}

void add_scope_rule(ExtensionManifest& m, const ScopeRuleSource& src) {
  PermissionRule rule{std::string(src.identifier)};
  std::vector<json::value> entries;
  for (std::string_view v : src.allow)
    entries.emplace_back(json::object{{src.field, json::string(v.data(), v.size())}});
  // This is set even when `allow` is empty, which yields an engaged empty vector rather than
  // nullopt.
  rule.scope_allow = std::move(entries);
  // Command rules are added before scope rules. A scope rule whose identifier equals a generated
  // allow-/deny- identifier would therefore be ignored by emplace.
  m.rules.emplace(rule.identifier, std::move(rule));
}

ExtensionManifest build_manifest(const ManifestSource& src) {
  ExtensionManifest m{std::string(src.key)};
  for (std::string_view c : src.commands) add_command_rules(m, c);
  for (const auto& s : src.scope_rules) add_scope_rule(m, s);
  // Every manifest gets a group named kDefaultGroup with an empty description, including "core",
  // which has no commands and whose members all point into other manifests.
  m.default_group =
      PermissionGroup{std::string(kDefaultGroup), "", {src.default_members.begin(), src.default_members.end()}};
  return m;
}

}  // namespace

// ManifestMap orders its entries by key whatever the table order is. A duplicate key would keep
// its first manifest, because emplace does not overwrite.
ManifestMap build_manifests() {
  ManifestMap out;
  for (const auto& src : kManifests) out.emplace(std::string(src.key), build_manifest(src));
  return out;
}

}  // namespace velomarch::access
