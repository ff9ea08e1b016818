/*
 * Answers whether a call of a command key from a given window, webview and origin is allowed,
 * reading a shared AccessTable under a shared lock. A denial matching the call's origin refuses it
 * outright. Otherwise the allowed grants are filtered to those whose origin matches and whose
 * webview or window patterns match the call's labels. The surviving grants are returned so their
 * scope ids can be used: nullopt means refused, and a returned vector is never empty.
 */
#include <mutex>

#include "access/permission_check.hpp"

namespace velomarch::access {
namespace {

// Local calls match local grants only; remote calls match remote grants whose URL pattern matches.
bool origin_matches(const OriginKind& grant, CallOrigin::Kind origin, const Url& page_url) {
  if (grant.kind == OriginKind::Kind::Local) return origin == CallOrigin::Kind::Local;
  // A remote grant with no URL pattern matches no call.
  return origin == CallOrigin::Kind::Remote && grant.url_pattern && grant.url_pattern->matches(page_url.text());
}

bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view label) {
  for (const auto& p : patterns)
    if (p.matches(label)) return true;
  return false;
}

}  // namespace

PermissionAuthority::PermissionAuthority(std::shared_ptr<const AccessTable> table)
    : table_(table ? std::move(table) : std::make_shared<const AccessTable>()),
      has_application_manifest_(table_->has_application_manifest()) {}

std::optional<std::vector<CommandGrant>> PermissionAuthority::resolve_access(std::string_view command,
                                                                             std::string_view window_label,
                                                                             std::string_view webview_label,
                                                                             const CallOrigin& origin) const {
  return resolve_access(command, window_label, webview_label, origin.kind, origin.url);
}

std::optional<std::vector<CommandGrant>> PermissionAuthority::resolve_access(std::string_view command,
                                                                             std::string_view window_label,
                                                                             std::string_view webview_label,
                                                                             CallOrigin::Kind origin,
                                                                             const Url& page_url) const {
  std::shared_lock hold(lock_);
  // A denial covers every window and webview.
  if (const auto* denied = table_->find_denied(command))
    for (const auto& grant : *denied)
      if (origin_matches(grant.origin, origin, page_url)) return std::nullopt;

  const auto* allowed = table_->find_allowed(command);
  if (!allowed) return std::nullopt;
  std::vector<CommandGrant> retained;
  for (const auto& grant : *allowed) {
    if (!origin_matches(grant.origin, origin, page_url)) continue;
    // Either label suffices: a grant whose webview patterns match "main" admits a call from
    // webview "main" whatever its window label.
    if (any_matches(grant.webview_patterns, webview_label) || any_matches(grant.window_patterns, window_label))
      retained.push_back(grant);
  }
  // A key listed with no grants, or with none matching this call, is refused the same as an
  // unknown key.
  if (retained.empty()) return std::nullopt;
  return retained;
}

}  // namespace velomarch::access
