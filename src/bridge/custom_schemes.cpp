#include "bridge/custom_schemes.hpp"

#include <algorithm>

#include "wire/wire_names.hpp"

namespace velomarch::bridge {

std::vector<std::string> custom_scheme_names(const shell::ExtensionRegistry& extensions) {
  std::vector<std::string> names;
  auto add = [&](std::string name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  };
  for (const auto& extension : extensions)
    for (auto& scheme : extension->schemes()) add(std::move(scheme.name));
  add(std::string(wire::kAppContentScheme));
  add(std::string(wire::kIpcScheme));
  return names;
}

}  // namespace velomarch::bridge
