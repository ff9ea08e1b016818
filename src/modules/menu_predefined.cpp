/*
 * Describes each predefined menu item from one table indexed by the enum's numeric value: the name
 * the page writes, the text shown and the key combination. It also says which items are left out
 * of native menus and which only display their keys.
 */
#include "modules/menu_predefined.hpp"

#include <array>

#include "core/text_concat.hpp"

namespace velomarch::modules {
namespace {
struct Entry {
  Predefined item;
  std::string_view name;
  std::string_view text;
  std::string_view accelerator;  // empty: none
};

// The rows must stay in the enum's declaration order, one per value, because entry() indexes this
// array by the value; Separator has neither text nor accelerator.
constexpr std::array kEntries = {
    Entry{Predefined::Separator, "Separator", "", ""},
    Entry{Predefined::Copy, "Copy", "Copy", "Ctrl+C"},
    Entry{Predefined::Cut, "Cut", "Cut", "Ctrl+X"},
    Entry{Predefined::Paste, "Paste", "Paste", "Ctrl+V"},
    Entry{Predefined::SelectAll, "SelectAll", "Select All", "Ctrl+A"},
    Entry{Predefined::Undo, "Undo", "Undo", "Ctrl+Z"},
    Entry{Predefined::Redo, "Redo", "Redo", "Ctrl+Y"},
    Entry{Predefined::Minimize, "Minimize", "Minimize", ""},
    Entry{Predefined::Maximize, "Maximize", "Maximize", ""},
    Entry{Predefined::Fullscreen, "Fullscreen", "Toggle Full Screen", "F11"},
    Entry{Predefined::Hide, "Hide", "Hide", ""},
    Entry{Predefined::HideOthers, "HideOthers", "Hide Others", ""},
    Entry{Predefined::ShowAll, "ShowAll", "Show All", ""},
    Entry{Predefined::CloseWindow, "CloseWindow", "Close Window", "Alt+F4"},
    Entry{Predefined::Quit, "Quit", "Quit", ""},
    Entry{Predefined::Services, "Services", "Services", ""},
    Entry{Predefined::BringAllToFront, "BringAllToFront", "Bring All to Front", ""},
    Entry{Predefined::About, "About", "About", ""},
};

const Entry& entry(Predefined item) { return kEntries[static_cast<std::size_t>(item)]; }
}  // namespace

std::string_view predefined_name(Predefined item) { return entry(item).name; }

std::optional<Predefined> predefined_from_name(std::string_view name) {
  // This is an exact, case-sensitive match on the page name, so "copy" names nothing, and names
  // missing from the table give no value.
  for (const auto& e : kEntries)
    if (e.name == name) return e.item;
  return std::nullopt;
}

std::string predefined_text(Predefined item, const std::optional<std::string>& about_name) {
  // With about_name "Notes" the text is "About Notes"; an absent or empty name gives the table's
  // plain "About".
  if (item == Predefined::About && about_name && !about_name->empty()) return concat({"About ", *about_name});
  return std::string(entry(item).text);
}

std::optional<std::string_view> predefined_accelerator(Predefined item) {
  const std::string_view a = entry(item).accelerator;
  // An empty accelerator in the table becomes no value, so Minimize yields nothing while Copy
  // yields "Ctrl+C".
  return a.empty() ? std::nullopt : std::optional<std::string_view>(a);
}

// Exactly four items answer true; every other value, Separator included, falls through to false.
bool predefined_without_role(Predefined item) {
  switch (item) {
    case Predefined::HideOthers:
    case Predefined::ShowAll:
    case Predefined::Services:
    case Predefined::BringAllToFront:
      return true;
    default:
      return false;
  }
}

bool predefined_is_edit_command(Predefined item) {
  switch (item) {
    case Predefined::Copy:
    case Predefined::Cut:
    case Predefined::Paste:
    case Predefined::SelectAll:
    case Predefined::Undo:
    case Predefined::Redo:
      return true;
    default:
      return false;
  }
}

}  // namespace velomarch::modules
