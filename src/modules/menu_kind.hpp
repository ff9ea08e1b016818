#pragma once
// The kinds of menu item and what an item of each kind has. The commands, the building of items
// from a page's description and the model read this one table, so "which kind has what" is decided
// here only.
#include <optional>
#include <string>
#include <string_view>

namespace velomarch::modules {

enum class MenuKind { Menu, MenuItem, Predefined, Submenu, Check, Icon };

// "Menu", "MenuItem", "Predefined", "Submenu", "Check", "Icon"
std::string_view menu_kind_name(MenuKind kind);
std::optional<MenuKind> menu_kind_from_name(std::string_view name);

// What an item may have. A Predefined item's accelerator is its role's own, so it has none the page
// may set.
enum class MenuPart { Text, EnabledState, Accelerator, Icon, CheckedState, Items };

// As the failure texts name it: "a Menu item has no <name>".
std::string_view menu_part_name(MenuPart part);

bool menu_kind_has(MenuKind kind, MenuPart part);

// The refusal of a command or description that wants `part` of an item of a kind without it.
std::string menu_kind_lacks(MenuKind kind, MenuPart part);

}  // namespace velomarch::modules
