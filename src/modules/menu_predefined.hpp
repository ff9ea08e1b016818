#pragma once
// The predefined menu items: their names as the page writes them, and how this platform shows
// them. Pure functions. [thread-safe]
#include <optional>
#include <string>
#include <string_view>

namespace velomarch::modules {

enum class Predefined {
  Separator,
  Copy,
  Cut,
  Paste,
  SelectAll,
  Undo,
  Redo,
  Minimize,
  Maximize,
  Fullscreen,
  Hide,
  HideOthers,
  ShowAll,
  CloseWindow,
  Quit,
  Services,
  BringAllToFront,
  About,
};

std::string_view predefined_name(Predefined item);
std::optional<Predefined> predefined_from_name(std::string_view name);

// The item's usual text; About names the application when its record does ("About <name>").
std::string predefined_text(Predefined item, const std::optional<std::string>& about_name = std::nullopt);
// The key combination shown beside it ("Ctrl+C"), if it has one here.
std::optional<std::string_view> predefined_accelerator(Predefined item);
// Roles of another platform with nothing to do here: left out of the native menus.
bool predefined_without_role(Predefined item);
// Edit commands: the focused webview carries them out from their own key combination, so the menu
// shows that combination but must not also claim it.
bool predefined_is_edit_command(Predefined item);

}  // namespace velomarch::modules
