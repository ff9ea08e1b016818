/*
 * Builds the default built-in extension list in registration order. Before handing the path and
 * drag page scripts to their modules, it renders them with Windows values. Resources, image and
 * menu share one ResourceTable. App and menu share the bridge's channel data queue.
 */
#include "modules/built_in_extensions.hpp"

#include "bridge/event_extension.hpp"
#include "modules/app_module.hpp"
#include "modules/build_application.hpp"
#include "modules/image_module.hpp"
#include "modules/menu_module.hpp"
#include "modules/path_module.hpp"
#include "modules/resources_module.hpp"
#include "modules/webview_module.hpp"
#include "modules/window_module.hpp"
#include "shell/script_template.hpp"
#include "wire/wire_names.hpp"

namespace velomarch::modules {
std::vector<std::unique_ptr<shell::Extension>> built_in_extensions(const bridge::PageScriptTemplates& scripts,
                                                                   const Services& services,
                                                                   std::shared_ptr<const PathPlatform> path_platform) {
  // Windows' path separator and list delimiter, which the page's path module reads.
  shell::TemplateValues path_values;
  path_values.json("sep", "\\").json("delimiter", ";");
  shell::TemplateValues drag_values;
  // The drag script receives the OS name as a JSON string value.
  drag_values.json("os_name", json::string(wire::kOsName));

  std::vector<std::unique_ptr<shell::Extension>> out;
  out.push_back(make_path_module(shell::render_script(scripts.path_extension, path_values), std::move(path_platform)));
  out.push_back(std::make_unique<bridge::EventExtension>(scripts, services.events));
  out.push_back(make_window_module(shell::render_script(scripts.drag, drag_values)));
  out.push_back(make_webview_module());
  // The channel data queue passed here is the one the bridge was given, which make_app_module
  // requires.
  out.push_back(make_app_module(services.app_listeners, services.channel_data));
  out.push_back(make_resources_module(services.resources));
  out.push_back(make_image_module(services.resources));
  out.push_back(make_menu_module(services.resources, services.channel_data));
  return out;
}

}  // namespace velomarch::modules
