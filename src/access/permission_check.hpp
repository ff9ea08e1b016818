#pragma once
// The check every page call passes before a handler sees it: where the call comes from, whether the
// access table grants its command to that window and origin, and which handler it goes to.
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "access/access_table.hpp"
#include "core/url.hpp"

namespace velomarch::access {

struct CallOrigin {
  enum class Kind { Local, Remote } kind;
  Url url;  // the page URL (kept for remote)
};

// Fixed once made, so the frontend's origin is read once rather than on every call. [thread-safe]
struct OriginRules {
  OriginRules(std::optional<Url> frontend, std::vector<std::string> custom_protocols);

  const std::optional<Url> frontend;                // the service's address
  const std::vector<std::string> custom_protocols;  // registered custom-protocol names, e.g. {"shell", "ipc"}
  const std::optional<Origin> frontend_origin;
};

// Pure. [thread-safe]
CallOrigin classify_origin(const Url& page_url, const OriginRules& rules);
// The kind alone, for a caller that keeps the URL itself: no copy of it. [thread-safe]
CallOrigin::Kind classify_origin_kind(const Url& page_url, const OriginRules& rules);

// The table behind one lock held only for the lookup.
class PermissionAuthority {
 public:
  explicit PermissionAuthority(std::shared_ptr<const AccessTable> table);

  // nullopt: access refused; else the retained grants in table order. [thread-safe]
  std::optional<std::vector<CommandGrant>> resolve_access(std::string_view command, std::string_view window_label,
                                                          std::string_view webview_label,
                                                          const CallOrigin& origin) const;
  // The same with the origin as its kind and page URL. [thread-safe]
  std::optional<std::vector<CommandGrant>> resolve_access(std::string_view command, std::string_view window_label,
                                                          std::string_view webview_label, CallOrigin::Kind origin_kind,
                                                          const Url& page_url) const;
  bool has_application_manifest() const { return has_application_manifest_; }  // [thread-safe]
  // For global_scope / command_scope reads by handlers; the table never changes. [thread-safe]
  const AccessTable& table() const { return *table_; }

 private:
  std::shared_ptr<const AccessTable> table_;
  // Fixed with the table; kept apart so a call takes the lock once, for its lookup.
  bool has_application_manifest_;
  mutable std::shared_mutex lock_;
};

struct CheckRequest {
  std::string_view command;
  const Url& page_url;
  std::string_view window_label;
  std::string_view webview_label;
};

struct Dispatch {
  enum class Target { Extension, Application } target;
  std::string extension;          // Extension only: text up to the first "|"
  std::string extension_command;  // Extension only: text between the first and second "|" ("" if no "|")
  std::optional<std::vector<CommandGrant>> grants;  // the access result (nullopt for greet)
};

struct Refusal {
  std::string message;  // "Command {} not allowed by ACL" with the command as sent
};

// Origin, access, the extension split, the application and channel-fetch passes, refusal. [thread-safe]
std::variant<Dispatch, Refusal> check_call(const PermissionAuthority& authority, const OriginRules& rules,
                                           const CheckRequest& request);

// "Command {} not found" with the given name.
std::string not_found_message(std::string_view name);

}  // namespace velomarch::access
