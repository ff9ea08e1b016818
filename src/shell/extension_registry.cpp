#include "shell/extension_registry.hpp"

#include <algorithm>

namespace velomarch::shell {

Extension& ExtensionRegistry::add(std::unique_ptr<Extension> extension) {
  std::erase_if(list_, [&](const auto& e) { return e->name() == extension->name(); });
  list_.push_back(std::move(extension));
  return *list_.back();
}

Extension* ExtensionRegistry::find(std::string_view name) const {
  for (const auto& e : list_)
    if (e->name() == name) return e.get();
  return nullptr;
}

std::vector<std::string> ExtensionRegistry::names() const {
  std::vector<std::string> out;
  out.reserve(list_.size());
  for (const auto& e : list_) out.push_back(e->name());
  return out;
}

}  // namespace velomarch::shell
