/*
 * Holds the resolved permission data as two maps from command key to grants, one for allowed
 * commands and one for denied ones. Alongside them are scope lists, found either by a numeric id
 * carried in a grant or by extension name. The constructor moves every map in, and afterwards only
 * const accessors exist, so a pointer returned by a lookup stays valid as long as the table lives.
 * The maps use std::less<>, so a std::string_view key is looked up without building a std::string.
 */
#pragma once
// The resolved permission table: which command keys the page may call, from which windows and
// origins, and the scope data those commands receive. Built once, immutable afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/glob.hpp"
#include "core/json.hpp"

namespace velomarch::access {

struct OriginKind {
  enum class Kind { Local, Remote } kind = Kind::Local;
  // Empty for a Local origin; a Remote grant is meant to carry one, and the permission check
  // matches a remote grant with no pattern against nothing.
  std::optional<GlobPattern> url_pattern;  // remote only
};

struct CommandGrant {
  OriginKind origin;
  std::vector<GlobPattern> window_patterns;
  std::vector<GlobPattern> webview_patterns;
  // Key into command_scopes(); empty when the rule that produced the grant had no scope, or when
  // its scope went to the extension's global lists instead.
  std::optional<std::uint64_t> command_scope_id;
};

struct ScopeLists {
  std::vector<json::value> allow;
  std::vector<json::value> deny;
};

class AccessTable {
 public:
  using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

  AccessTable() = default;
  AccessTable(GrantMap allowed, GrantMap denied, std::map<std::uint64_t, ScopeLists> command_scopes,
              std::map<std::string, ScopeLists, std::less<>> global_scopes, bool has_application_manifest)
      : allowed_(std::move(allowed)),
        denied_(std::move(denied)),
        command_scopes_(std::move(command_scopes)),
        global_scopes_(std::move(global_scopes)),
        has_application_manifest_(has_application_manifest) {}

  // Null when the key has no entry, which the permission check treats as a refusal.
  const std::vector<CommandGrant>* find_allowed(std::string_view key) const { return find(allowed_, key); }
  const std::vector<CommandGrant>* find_denied(std::string_view key) const { return find(denied_, key); }
  const ScopeLists* global_scope(std::string_view extension) const {
    auto it = global_scopes_.find(extension);
    return it == global_scopes_.end() ? nullptr : &it->second;
  }
  const ScopeLists* command_scope(std::uint64_t id) const {
    auto it = command_scopes_.find(id);
    return it == command_scopes_.end() ? nullptr : &it->second;
  }
  bool has_application_manifest() const { return has_application_manifest_; }

  const GrantMap& allowed() const { return allowed_; }
  const GrantMap& denied() const { return denied_; }
  const std::map<std::uint64_t, ScopeLists>& command_scopes() const { return command_scopes_; }
  const std::map<std::string, ScopeLists, std::less<>>& global_scopes() const { return global_scopes_; }

 private:
  static const std::vector<CommandGrant>* find(const GrantMap& m, std::string_view key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : &it->second;
  }
  GrantMap allowed_, denied_;
  std::map<std::uint64_t, ScopeLists> command_scopes_;
  std::map<std::string, ScopeLists, std::less<>> global_scopes_;
  bool has_application_manifest_ = false;
};

}  // namespace velomarch::access
