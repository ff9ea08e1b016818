/*
 * Answers every question about kinds and parts by indexing constant tables with the enum's numeric
 * value, so each table's order must follow its enum's declaration order. menu_kind_from_name is
 * the only lookup by text, and it is a linear scan.
 */
#include "modules/menu_kind.hpp"

#include <array>
#include <cstddef>

#include "core/text_concat.hpp"

namespace velomarch::modules {
namespace {
// Entry i is the name of the MenuKind with value i. menu_kind_from_name casts the index found back
// to the enum.
constexpr std::array<std::string_view, 6> kKindNames = {"Menu", "MenuItem", "Predefined", "Submenu", "Check", "Icon"};
constexpr std::array<std::string_view, 6> kPartNames = {"text", "enabled state", "accelerator",
                                                        "icon", "checked state", "items"};

using Parts = std::array<bool, kPartNames.size()>;
// Rows in MenuKind's order, columns in MenuPart's.
// clang-format off
constexpr std::array<Parts, kKindNames.size()> kHas = {{
    // text  enabled accel  icon   checked items
    {false, false, false, false, false, true },  // Menu
    {true,  true,  true,  false, false, false},  // MenuItem
    {true,  true,  false, false, false, false},  // Predefined
    {true,  true,  false, true,  false, true },  // Submenu
    {true,  true,  true,  false, true,  false},  // Check
    {true,  true,  true,  true,  false, false},  // Icon
}};
// clang-format on
}  // namespace

// Indexes directly, so the result depends on the enum order matching.
std::string_view menu_kind_name(MenuKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<MenuKind> menu_kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (kKindNames[i] == name) return static_cast<MenuKind>(i);
  return std::nullopt;
}

std::string_view menu_part_name(MenuPart part) { return kPartNames[static_cast<std::size_t>(part)]; }

// (Check, CheckedState) reads row 4, column 4: true, and no other row has that column set.
bool menu_kind_has(MenuKind kind, MenuPart part) {
  return kHas[static_cast<std::size_t>(kind)][static_cast<std::size_t>(part)];
}

// For example, (Menu, Text) gives "a Menu item has no text".
std::string menu_kind_lacks(MenuKind kind, MenuPart part) {
  return concat({"a ", menu_kind_name(kind), " item has no ", menu_part_name(part)});
}

}  // namespace velomarch::modules
