#pragma once
// The opener's own test of URL and path requests against the allow and deny entries the
// permission set gives it. Pure. [thread-safe]
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/access_table.hpp"
#include "core/glob.hpp"
#include "core/json.hpp"

namespace velomarch::opener {

enum class TargetKind { Url, Path };

// An entry's `app`: which `with` values it covers.
struct ProgramSelector {
  enum class Kind {
    Default,  // absent: only requests without `with`
    Any,      // true: with or without
    Nothing,  // false
    Named,    // a text: exactly that program
  } kind = Kind::Default;
  std::string name;

  bool matches(const std::optional<std::string>& with) const;
};

// {"url": glob, "app": ...} or {"path": glob, "app": ...}.
struct ScopeEntry {
  TargetKind target;
  GlobPattern pattern;
  ProgramSelector app;

  bool matches(TargetKind kind, std::string_view text, const std::optional<std::string>& with) const;
};

// Nothing when the value is not an entry the opener can read.
std::optional<ScopeEntry> read_scope_entry(const json::value& value);

class OpenerScope {
 public:
  // Each list's deny entries join the deny list and its allow entries the allow list, lists in order.
  static OpenerScope from_lists(const std::vector<const access::ScopeLists*>& lists);

  // Refused when a deny entry matches, or when no allow entry does.
  bool allows(TargetKind kind, std::string_view target, const std::optional<std::string>& with) const;

 private:
  // An unreadable entry stays as nothing: it allows nothing, and as a deny entry refuses everything,
  // so a damaged list can only narrow what is opened.
  std::vector<std::optional<ScopeEntry>> allow_, deny_;
};

// The lists that apply to one call of an extension's command: the command scopes its grants name,
// in grant order, then the extension's global scope.
std::vector<const access::ScopeLists*> scope_lists_for_call(const access::AccessTable& table,
                                                            const std::vector<access::CommandGrant>* grants,
                                                            std::string_view extension);

// "Not allowed to open url {}{}" / "Not allowed to open path {}{}", the second part " with {}"
// when the request names a program.
std::string refusal_text(TargetKind kind, std::string_view target, const std::optional<std::string>& with);

}  // namespace velomarch::opener
