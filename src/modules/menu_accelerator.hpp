#pragma once
// A menu item's key combination, parsed from the page's accelerator text: modifiers and one key
// joined by "+", such as "CmdOrCtrl+Shift+S" or "F5". Tokens are read without regard to case.
// Pure functions. [thread-safe]
#include <cstdint>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace velomarch::modules {

struct Accelerator {
  enum Modifier : std::uint8_t { kCtrl = 1, kAlt = 2, kShift = 4, kSuper = 8 };

  std::uint8_t modifiers = 0;
  std::string key;                // the key's display name: "A", "7", "F5", "Enter", "="
  std::uint16_t virtual_key = 0;  // the key's Windows virtual-key code

  bool has(Modifier m) const { return (modifiers & m) != 0; }
  // As Windows menus show it after the item's text: "Ctrl+Alt+Shift+Win+<key>".
  std::string text() const;
  bool operator==(const Accelerator&) const = default;
};

// Key combinations the system keeps for itself (Alt+F4, Alt+Space, Alt+Tab, Alt+Esc, Ctrl+Esc, each
// also with Shift, and F10 alone): a page's item must not take them from the user. The built-in
// predefined items show some of them for what the system does anyway (Close Window: Alt+F4).
enum class SystemCombinations { Refuse, Allow };
bool is_system_combination(const Accelerator& accelerator);

// Modifiers: Ctrl/Control, Alt/Option, Shift, Super/Win/Meta/Cmd/Command, and CmdOrCtrl/
// CommandOrControl (Ctrl on this platform). Keys: A-Z, 0-9, F1-F24, named keys (Enter, Tab, Space,
// arrows, Home, PageUp, ...), punctuation, numpad keys and the DOM spellings "KeyA", "Digit1".
// Fails with `invalid accelerator "<text>": <reason>`.
Result<Accelerator> parse_accelerator(std::string_view text, SystemCombinations system = SystemCombinations::Refuse);

}  // namespace velomarch::modules
