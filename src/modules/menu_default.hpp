#pragma once
// The menu "create_default" builds: what a Windows application's menu bar usually holds.
#include "config/application_context.hpp"
#include "modules/menu_description.hpp"

namespace velomarch::modules {

// File (Close Window, Quit), Edit (Undo, Redo, Cut, Copy, Paste, Select All), View (Toggle Full
// Screen), Window (Minimize, Maximize, Close Window) and Help (About, with the package's name,
// version, authors and description).
ItemDescription default_menu_description(const ApplicationContext& context);

}  // namespace velomarch::modules
