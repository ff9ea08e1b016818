/*
 * Helpers that connect catalogue names to page call names: rule identifiers, manifest keys and the
 * command string a page sends.
 */
#include "access/permission_manifest.hpp"

#include <algorithm>

namespace velomarch::access {

std::string permission_identifier(std::string_view prefix, std::string_view command) {
  std::string id(prefix);
  id += '-';
  const auto start = id.size();
  id += command;
  // Only the command part is rewritten, so "get_by_id" with prefix "allow" becomes
  // "allow-get-by-id".
  std::replace(id.begin() + static_cast<std::ptrdiff_t>(start), id.end(), '_', '-');
  return id;
}

std::string_view extension_name(std::string_view manifest_key) {
  constexpr std::string_view core_prefix = "core:";
  // One leading "core:" is removed: "core:window" becomes "window", while "opener" and the bare
  // "core" stay as they are.
  if (manifest_key.starts_with(core_prefix)) manifest_key.remove_prefix(core_prefix.size());
  return manifest_key;
}

std::string command_key(std::string_view extension, std::string_view command) {
  std::string key = "plugin:";
  // command_key("window", "set_title") gives "plugin:window|set_title", which is the form
  // extension_dispatch splits again.
  key.append(extension).append("|").append(command);
  return key;
}

}  // namespace velomarch::access
