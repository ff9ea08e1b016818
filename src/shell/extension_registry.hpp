#pragma once
// The ordered list of registered extensions. Registering a name again replaces the old entry and
// moves the name to the end. The list changes only during start-up, on the event-loop thread, and
// is read-only (so readable from any thread) once the application is built.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shell/extension.hpp"

namespace velomarch::shell {

class ExtensionRegistry {
 public:
  Extension& add(std::unique_ptr<Extension> extension);
  Extension* find(std::string_view name) const;
  std::vector<std::string> names() const;

  auto begin() const { return list_.begin(); }
  auto end() const { return list_.end(); }
  std::size_t size() const { return list_.size(); }

 private:
  std::vector<std::unique_ptr<Extension>> list_;
};

}  // namespace velomarch::shell
