#pragma once
// The `window` extension: the page observes its windows (geometry, state, title, theme), the
// monitors and the cursor, and toggles maximise. Commands that take `label` act on that window,
// without it on the calling page's window; an unknown label fails with "window not found".
#include <memory>
#include <optional>
#include <string>

#include "shell/extension.hpp"

namespace velomarch::modules {

// `page_script` is the drag-region script every page gets.
std::unique_ptr<shell::Extension> make_window_module(std::optional<std::string> page_script);

}  // namespace velomarch::modules
