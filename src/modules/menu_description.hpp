#pragma once
// The page's descriptions of menu items, read from JSON: the `options` of "new" (every member
// optional), the child entries of its `items`, and item references ([rid, kind]).
// Failures are the bare reason; the command wraps it in its "invalid args" text. Pure functions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "modules/menu_accelerator.hpp"
#include "modules/menu_item.hpp"
#include "shell/command_args.hpp"
#include "wire/page_call.hpp"

namespace velomarch::modules {

// Items one call may describe or reference: a new item with all its children, or the references
// of one append, prepend or insert.
inline constexpr std::size_t kMaxMenuItemsPerCall = 1024;
// Bytes of an item's text, its id and each text of an about record.
inline constexpr std::size_t kMaxMenuTextBytes = 1024;

// Shown text: fails, naming the reason, when longer than kMaxMenuTextBytes or holding a control
// character (C0, DEL or C1), which would change how the platform lays the item out.
Status check_menu_text(std::string_view text);

// [rid, kind]: an item that already exists.
struct ItemReference {
  ResourceId rid = 0;
  MenuKind kind = MenuKind::MenuItem;
};

struct AboutDescription {
  AboutRecord record;              // without its icon
  std::optional<ResourceId> icon;  // an image's rid
};

// A new item, or (with `reference` set and nothing else) an existing one in a list of children.
struct ItemDescription {
  std::optional<ItemReference> reference;
  MenuKind kind = MenuKind::MenuItem;
  std::optional<std::string> id, text;
  std::optional<bool> enabled, checked;
  std::optional<Accelerator> accelerator;
  std::optional<ResourceId> icon;  // an image's rid
  std::optional<Predefined> predefined;
  std::optional<AboutDescription> about;
  std::vector<ItemDescription> items;
  std::optional<wire::CallbackId> handler;  // its own channel; otherwise the one of the "new" call
};

// The description of a new item of `kind`; null describes an item with every default.
Result<ItemDescription> read_item_description(const json::value& v, MenuKind kind);

// A kind text, failing with serde's wording for an unknown variant.
struct MenuKindArg {
  Result<MenuKind> operator()(const json::value& v) const;
};
struct ItemReferenceArg {
  Result<ItemReference> operator()(const json::value& v) const;
};
struct ItemReferencesArg {
  Result<std::vector<ItemReference>> operator()(const json::value& v) const;
};

}  // namespace velomarch::modules
