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
#include "shell/page_call.hpp"

namespace velomarch::modules {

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
  std::optional<CallbackId> handler;  // its own channel; otherwise the one of the "new" call
};

// The description of a new item of `kind`; null describes an item with every default.
ArgResult<ItemDescription> read_item_description(const json::value& v, MenuKind kind);

// A kind text, failing with serde's wording for an unknown variant.
struct MenuKindArg {
  ArgResult<MenuKind> operator()(const json::value& v) const;
};
struct ItemReferenceArg {
  ArgResult<ItemReference> operator()(const json::value& v) const;
};
struct ItemReferencesArg {
  ArgResult<std::vector<ItemReference>> operator()(const json::value& v) const;
};

}  // namespace velomarch::modules
