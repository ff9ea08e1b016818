#pragma once
// The window shell's built-in extensions, in registration order: path, event, window, webview,
// app, resources, image, menu. Event is complete here; the others carry their names and page
// scripts, and gain their commands with the built-in command modules.
#include <memory>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "modules/path_platform.hpp"
#include "shell/extension.hpp"

namespace velomarch::modules {

struct Services;

// Each is handed the services it works with; `path_platform` finds the path module's folders
// (null finds none).
std::vector<std::unique_ptr<shell::Extension>> built_in_extensions(
    const bridge::PageScriptTemplates& scripts, const Services& services,
    std::shared_ptr<const PathPlatform> path_platform = nullptr);

}  // namespace velomarch::modules
