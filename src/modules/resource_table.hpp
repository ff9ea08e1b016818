#pragma once
// The objects the native side keeps for the page (images, menus, menu items), each named by an
// unsigned 32-bit resource id. One table per application, in its state store; usable from any
// thread. A lookup names what went wrong: an id that names nothing, or an object of another kind.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "shell/result.hpp"
#include "shell/thread_affinity.hpp"

namespace velomarch::shell {
class Application;
}

namespace velomarch::modules {

using ResourceId = std::uint32_t;

// A kept object. Subclasses name their kind in a `static constexpr std::string_view kKind`, which
// the table's error texts use.
class Resource {
 public:
  virtual ~Resource() = default;
  virtual std::string_view kind() const = 0;
};

// "resource id 7 not found"
std::string resource_not_found(ResourceId rid);
// "resource id 7 is a menu, not an image" (the kinds with their articles)
std::string resource_of_other_kind(ResourceId rid, std::string_view found, std::string_view wanted);

class ResourceTable {
 public:
  // The application's table, installed on first use.
  VELOMARCH_ANY_THREAD static std::shared_ptr<ResourceTable> of(shell::Application& app);

  VELOMARCH_ANY_THREAD ResourceId add(std::shared_ptr<Resource> resource);

  // Fails with resource_not_found or resource_of_other_kind.
  template <class T>
  VELOMARCH_ANY_THREAD shell::Result<std::shared_ptr<T>> get(ResourceId rid) const {
    auto found = get_any(rid);
    if (!found) return shell::Error{found.error()};
    auto typed = std::dynamic_pointer_cast<T>(found.value());
    if (!typed) return shell::Error{resource_of_other_kind(rid, found.value()->kind(), T::kKind)};
    return typed;
  }
  VELOMARCH_ANY_THREAD shell::Result<std::shared_ptr<Resource>> get_any(ResourceId rid) const;

  // Releases the table's hold on any kind of object; holders of a shared_ptr keep theirs.
  VELOMARCH_ANY_THREAD shell::Status close(ResourceId rid);
  VELOMARCH_ANY_THREAD std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<ResourceId, std::shared_ptr<Resource>> entries_;
  ResourceId next_ = 1;
};

}  // namespace velomarch::modules
