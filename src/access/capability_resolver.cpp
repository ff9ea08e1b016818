/*
 * Flattens capabilities into an AccessTable. Each permission reference is split into a manifest
 * key and an identifier, then expanded: a group recurses into its members, and a bare member name
 * resolves against the group's own manifest. A rule is applied once per capability, manifest and
 * rule name. Applying it appends its scope lists and adds grants under each of its allowed or
 * denied command keys. cap_ holds the capability being added, so each add completes before the
 * next, and finish moves the maps out, so it is called once at the end.
 */
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "access/capability.hpp"

namespace velomarch::access {
namespace {

struct Reference {
  std::string_view manifest_key;
  std::string_view identifier;
};

// The identifier follows the last colon; a bare one belongs to the manifest it appears in.
Reference parse_reference(std::string_view ref, std::string_view current_manifest) {
  const auto colon = ref.rfind(':');
  // The split is at the last colon, so "a:b:c" gives manifest "a:b" and identifier "c", while
  // "read" alone takes current_manifest; add passes an empty one for top-level references.
  if (colon == std::string_view::npos) return {current_manifest, ref};
  return {ref.substr(0, colon), ref.substr(colon + 1)};
}

std::vector<GlobPattern> compile_all(std::span<const std::string_view> patterns) {
  std::vector<GlobPattern> out;
  for (std::string_view p : patterns) {
    auto g = GlobPattern::compile(p);
    if (!g) throw std::runtime_error("permission pattern does not compile: " + std::string(p));
    out.push_back(std::move(*g));
  }
  return out;
}

class Resolver {
 public:
  explicit Resolver(const ManifestMap& manifests) : manifests_(manifests) {}

  void add(const Capability& cap) {
    cap_ = &cap;
    for (std::string_view ref : cap.permissions) expand(parse_reference(ref, ""), 0);
  }

  AccessTable finish() {
    // A table built here never reports an application manifest.
    return AccessTable(std::move(allowed_), std::move(denied_), std::move(command_scopes_), std::move(global_scopes_),
                       false);
  }

 private:
  // Groups only nest a level or two; the bound stops a cycle in the data from recursing forever.
  static constexpr int kMaxDepth = 16;

  void expand(Reference ref, int depth) {
    // depth counts group levels from 0, so levels 0 through 16 expand and the seventeenth nested
    // group throws.
    if (depth > kMaxDepth) throw std::runtime_error("permission groups nest too deeply");
    auto m = manifests_.find(ref.manifest_key);
    if (m == manifests_.end())
      throw std::runtime_error("unknown permission manifest: " + std::string(ref.manifest_key));
    const ExtensionManifest& manifest = m->second;
    if (const PermissionGroup* group = find_group(manifest, ref.identifier)) {
      for (const auto& member : group->members) expand(parse_reference(member, manifest.key), depth + 1);
      return;
    }
    auto rule = manifest.rules.find(ref.identifier);
    if (rule == manifest.rules.end())
      throw std::runtime_error("unknown permission: " + manifest.key + ":" + std::string(ref.identifier));
    // Reaching a rule through two groups grants it once.
    if (reached_.emplace(cap_, manifest.key, rule->first).second) apply(manifest, rule->second);
  }

  static const PermissionGroup* find_group(const ExtensionManifest& m, std::string_view id) {
    // The default group identifier maps to default_group when the manifest has one; otherwise that
    // identifier is looked up among the named groups like any other.
    if (id == kDefaultGroup && m.default_group) return &*m.default_group;
    auto it = m.groups.find(id);
    return it == m.groups.end() ? nullptr : &it->second;
  }

  void apply(const ExtensionManifest& manifest, const PermissionRule& rule) {
    const std::string_view extension = extension_name(manifest.key);
    const bool has_commands = !rule.allowed_commands.empty() || !rule.denied_commands.empty();
    const bool has_scope = rule.scope_allow || rule.scope_deny;
    std::optional<std::uint64_t> scope_id;
    // For example, a rule with scope_allow but no commands extends its extension's global lists.
    // The first rule with both scope and commands gets id 0 and the next gets id 1, and that id is
    // stored in every grant the rule adds, allowed and denied alike.
    if (has_scope && !has_commands) {
      append_scope(global_scopes_[std::string(extension)], rule);
    } else if (has_scope) {
      scope_id = next_scope_id_++;
      append_scope(command_scopes_[*scope_id], rule);
    }
    for (const auto& c : rule.allowed_commands) add_grants(allowed_[command_key(extension, c)], scope_id);
    for (const auto& c : rule.denied_commands) add_grants(denied_[command_key(extension, c)], scope_id);
  }

  static void append_scope(ScopeLists& lists, const PermissionRule& rule) {
    if (rule.scope_allow) lists.allow.insert(lists.allow.end(), rule.scope_allow->begin(), rule.scope_allow->end());
    if (rule.scope_deny) lists.deny.insert(lists.deny.end(), rule.scope_deny->begin(), rule.scope_deny->end());
  }

  // One grant for the local origin and one per remote URL pattern; each compiles its own patterns.
  void add_grants(std::vector<CommandGrant>& grants, std::optional<std::uint64_t> scope_id) {
    // With local false and no remote URLs nothing is pushed, yet apply's operator[] has already
    // created the key's entry, so the table holds an empty grant list for it.
    if (cap_->local) grants.push_back(make_grant(OriginKind{}, scope_id));
    for (std::string_view url : cap_->remote_urls) {
      auto pattern = compile_all(std::span(&url, 1));
      grants.push_back(make_grant(OriginKind{OriginKind::Kind::Remote, std::move(pattern.front())}, scope_id));
    }
  }

  CommandGrant make_grant(OriginKind origin, std::optional<std::uint64_t> scope_id) const {
    // Window and webview patterns are compiled again for every grant, so each grant owns its own
    // copies; a pattern that does not compile throws from compile_all.
    return CommandGrant{std::move(origin), compile_all(cap_->windows), compile_all(cap_->webviews), scope_id};
  }

  const ManifestMap& manifests_;
  const Capability* cap_ = nullptr;
  // Keyed by capability address too, so two capabilities that reach the same rule each add their
  // own grants.
  std::set<std::tuple<const Capability*, std::string, std::string>> reached_;
  AccessTable::GrantMap allowed_, denied_;
  std::map<std::uint64_t, ScopeLists> command_scopes_;
  std::map<std::string, ScopeLists, std::less<>> global_scopes_;
  std::uint64_t next_scope_id_ = 0;
};

}  // namespace

AccessTable resolve_capabilities(const ManifestMap& manifests, std::span<const Capability> capabilities) {
  Resolver r(manifests);
  for (const auto& cap : capabilities) r.add(cap);
  return r.finish();
}

}  // namespace velomarch::access
