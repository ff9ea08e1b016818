/*
 * Decides whether an opener request is in scope. from_lists reads each list's deny and allow JSON
 * entries into ScopeEntry values, keeping unreadable ones as empty optionals, and allows tests a
 * request against them: deny entries first, then the '..' test for paths, then allow entries. An
 * entry matches only when its target kind, glob and app selector all match.
 */
#include "opener/opener_scope.hpp"

namespace velomarch::opener {
namespace {
// A path that climbs out through ".." could leave any folder a pattern names, since `*` crosses
// separators; such a path is never allowed, whatever the allow list says.
bool climbs_out(std::string_view path) {
  std::size_t start = 0;
  // Splits on both '/' and '\\' and tests each segment; running while start <= size visits a
  // trailing empty segment too. e.g. "a\\..\\b" yields a, .., b and returns true, while "a..b" is
  // one segment and returns false.
  while (start <= path.size()) {
    std::size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

std::optional<ProgramSelector> read_selector(const json::object& entry) {
  const json::value* app = entry.if_contains("app");
  // Missing and null both mean Default; a number, array or object makes the whole entry
  // unreadable.
  if (!app || app->is_null()) return ProgramSelector{};
  if (app->is_bool())
    return ProgramSelector{app->get_bool() ? ProgramSelector::Kind::Any : ProgramSelector::Kind::Nothing};
  if (app->is_string()) return ProgramSelector{ProgramSelector::Kind::Named, std::string(app->get_string())};
  return std::nullopt;
}
}  // namespace

bool ProgramSelector::matches(const std::optional<std::string>& with) const {
  switch (kind) {
    case Kind::Default:
      // A request whose `with` is "inAppBrowser" is not covered here, though Opener sends it to
      // the default handler; it needs an Any or Named entry.
      return !with;
    case Kind::Any:
      return true;
    case Kind::Nothing:
      return false;
    case Kind::Named:
      return with && *with == name;
  }
  // Reached only for a kind outside the enumerators.
  return false;
}

bool ScopeEntry::matches(TargetKind kind, std::string_view text, const std::optional<std::string>& with) const {
  return kind == target && pattern.matches(text) && app.matches(with);
}

std::optional<ScopeEntry> read_scope_entry(const json::value& value) {
  const json::object* entry = value.if_object();
  if (!entry) return std::nullopt;
  TargetKind target;
  // url is looked for first: an entry with both keys is a URL entry, and a non-string url makes it
  // unreadable without trying path.
  const json::value* text = entry->if_contains("url");
  if (text) {
    target = TargetKind::Url;
  } else {
    text = entry->if_contains("path");
    target = TargetKind::Path;
  }
  if (!text || !text->is_string()) return std::nullopt;
  auto pattern = GlobPattern::compile(text->get_string());
  auto app = read_selector(*entry);
  if (!pattern || !app) return std::nullopt;
  return ScopeEntry{target, std::move(*pattern), std::move(*app)};
}

OpenerScope OpenerScope::from_lists(const std::vector<const access::ScopeLists*>& lists) {
  OpenerScope scope;
  for (const access::ScopeLists* list : lists) {
    if (!list) continue;
    for (const json::value& v : list->deny) scope.deny_.push_back(read_scope_entry(v));
    for (const json::value& v : list->allow) scope.allow_.push_back(read_scope_entry(v));
  }
  return scope;
}

bool OpenerScope::allows(TargetKind kind, std::string_view target, const std::optional<std::string>& with) const {
  for (const auto& entry : deny_)
    if (!entry || entry->matches(kind, target, with)) return false;
  // Only paths are split into segments; URLs go straight on to the allow entries.
  if (kind == TargetKind::Path && climbs_out(target)) return false;
  for (const auto& entry : allow_)
    if (entry && entry->matches(kind, target, with)) return true;
  // An empty allow list refuses every request.
  return false;
}

std::vector<const access::ScopeLists*> scope_lists_for_call(const access::AccessTable& table,
                                                            const std::vector<access::CommandGrant>* grants,
                                                            std::string_view extension) {
  std::vector<const access::ScopeLists*> lists;
  if (grants)
    for (const access::CommandGrant& grant : *grants)
      if (grant.command_scope_id) lists.push_back(table.command_scope(*grant.command_scope_id));
  lists.push_back(table.global_scope(extension));
  return lists;
}

std::string refusal_text(TargetKind kind, std::string_view target, const std::optional<std::string>& with) {
  std::string text = kind == TargetKind::Url ? "Not allowed to open url " : "Not allowed to open path ";
  text += target;
  if (with) text.append(" with ").append(*with);
  return text;
}

}  // namespace velomarch::opener
