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

}  // namespace velomarch::windows
