#pragma once
// The custom schemes of every webview, in registration order: the extensions' schemes, then the
// app-content scheme "shell", then the bridge's "ipc"; a name is registered once.
#include <string>
#include <vector>

#include "shell/extension_registry.hpp"

namespace velomarch::bridge {

std::vector<std::string> custom_scheme_names(const shell::ExtensionRegistry& extensions);

}  // namespace velomarch::bridge
