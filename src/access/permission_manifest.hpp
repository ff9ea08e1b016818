#pragma once
// The permission catalogue of one extension: named rules and the groups that gather them.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"

namespace velomarch::access {

struct PermissionRule {
  std::string identifier;
  std::vector<std::string> allowed_commands;  // bare command names of the extension
  std::vector<std::string> denied_commands;
  std::optional<std::string> description;
  std::optional<std::vector<json::value>> scope_allow;
  std::optional<std::vector<json::value>> scope_deny;
  std::optional<std::vector<std::string>> platforms;
  std::optional<std::uint64_t> version;  // positive when present
};

struct PermissionGroup {
  std::string identifier;
  std::string description;
  // Bare identifiers name rules or groups of the same manifest; "key:identifier" names another manifest's.
  std::vector<std::string> members;
};

struct ExtensionManifest {
  std::string key;  // "core", "core:<extension>" or "<extension>"
  std::optional<PermissionGroup> default_group;
  std::map<std::string, PermissionRule, std::less<>> rules;
  std::map<std::string, PermissionGroup, std::less<>> groups;
  std::optional<json::value> scope_schema;
};

using ManifestMap = std::map<std::string, ExtensionManifest, std::less<>>;

inline constexpr std::string_view kDefaultGroup = "default";

// "allow-" / "deny-" + the command with underscores written as hyphens.
std::string permission_identifier(std::string_view prefix, std::string_view command);
// The extension a manifest belongs to: its key without a leading "core:".
std::string_view extension_name(std::string_view manifest_key);
// What the page sends to call `command` of `extension`.
std::string command_key(std::string_view extension, std::string_view command);

}  // namespace velomarch::access
