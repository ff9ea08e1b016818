#pragma once
// The menu module ("plugin:menu|..."): menus and menu items built by the page, kept in the
// resource table, shown through the platform's MenuPlatform, and reporting activations on the
// channel given when an item was made (the message is the item's id).
//
//   new {kind, options, handler} -> [rid, id]      create_default -> [rid, id]
//   append/prepend {rid, kind, items}  insert {.., position}  remove {rid, kind, item}
//   remove_at {rid, kind, position} -> [rid, id, kind] | null   items -> [[rid, id, kind]...]
//   get {rid, kind, id} -> [rid, id, kind] | null   popup {rid, kind, window, at}
//   set_as_app_menu {rid}, set_as_window_menu {rid, window} -> [rid, id] of the previous | null
//   set_as_windows_menu_for_nsapp, set_as_help_menu_for_nsapp {rid}: no effect here
//   text/set_text, is_enabled/set_enabled, set_accelerator, is_checked/set_checked, set_icon
//
// Children described inline in "new" report on that call's channel unless they name their own.
// The default menu holds File, Edit, View, Window and Help submenus of predefined items.
#include <memory>

#include "bridge/channel_data_queue.hpp"
#include "modules/resource_table.hpp"
#include "shell/extension.hpp"

namespace velomarch::modules {

// `queue` must be the bridge's (see make_app_module).
std::unique_ptr<shell::Extension> make_menu_module(std::shared_ptr<ResourceTable> table,
                                                   std::shared_ptr<bridge::ChannelDataQueue> queue);

}  // namespace velomarch::modules
