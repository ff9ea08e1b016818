#pragma once
// The key combinations a menu bar answers to while its window has focus: an accelerator table of
// the menu's items, built again whenever the menu changes. Event-loop thread only.
#include <windows.h>

#include "modules/menu_item.hpp"
#include "platform/windows/menu/native_menu.hpp"

namespace velomarch::windows {

// Null when no item has a combination Windows can give an accelerator (the Win key cannot be
// one). Edit commands are left out: the webview answers their keys itself. The caller owns it.
HACCEL make_accelerator_table(const modules::MenuItem& menu, CommandIds& ids);

// The modifier keys held with a key.
struct KeyModifiers {
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  bool operator==(const KeyModifiers&) const = default;
};

// As GetKeyState reports them for the message being handled on this thread.
KeyModifiers held_modifiers();

// The command of the table's entry for `virtual_key` with exactly these modifiers, as
// TranslateAccelerator matches virtual-key entries; 0 when there is none.
WORD accelerator_command(HACCEL table, UINT virtual_key, KeyModifiers modifiers);

}  // namespace velomarch::windows
