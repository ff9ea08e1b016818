#pragma once
// The built-in extension "resources": close, which releases any object the page holds by its
// resource id.
#include <memory>

#include "shell/extension.hpp"

namespace velomarch::modules {

std::unique_ptr<shell::Extension> make_resources_module();

}  // namespace velomarch::modules
