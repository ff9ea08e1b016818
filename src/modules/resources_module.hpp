#pragma once
// The built-in extension "resources": close, which releases any object the page holds by its
// resource id.
#include <memory>

#include "modules/resource_table.hpp"
#include "shell/extension.hpp"

namespace velomarch::modules {

std::unique_ptr<shell::Extension> make_resources_module(std::shared_ptr<ResourceTable> table);

}  // namespace velomarch::modules
