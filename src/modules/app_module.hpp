#pragma once
// The built-in extension "app": what the application says about itself (version, name, identifier,
// the shell's version, the bundle type from the packaging marker, multiple windows) and the page's
// listeners for application events. Windows has no application events of its own to deliver (the
// page API's one, "back-button", is a phone's), so listeners hear only what native code delivers
// through the AppListeners the module installs in the state store.
#include <memory>
#include <string_view>

#include "bridge/channel_data_queue.hpp"
#include "modules/app_listeners.hpp"
#include "shell/extension.hpp"

namespace velomarch::modules {

// Three dot-separated numbers, raised when the shell's page-visible contract changes.
inline constexpr std::string_view kShellVersion = "1.0.0";

// `queue` must be the bridge's: messages parked in another could never be fetched by the page.
std::unique_ptr<shell::Extension> make_app_module(std::shared_ptr<AppListeners> listeners,
                                                  std::shared_ptr<bridge::ChannelDataQueue> queue);

}  // namespace velomarch::modules
