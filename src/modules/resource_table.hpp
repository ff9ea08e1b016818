#pragma once
// The objects the native side keeps for the page (images, menus, menu items), each named by an
// unsigned 32-bit resource id. One table per application, made when it is built; usable from any
// thread. A lookup names what went wrong: an id that names nothing, or an object of another kind.
//
// What a page makes is charged to its webview until the object is gone (not merely its id closed:
// a menu holds its items, an item its icon), within a count and a byte budget. The ids a document
// made are closed when the webview shows another document; what the native side still holds (a
// menu shown as the application's or a window's menu) lives on until it is replaced.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/thread_affinity.hpp"
#include "shell/webview.hpp"

namespace velomarch::modules {

using ResourceId = std::uint32_t;

// Objects of one webview's pages, alive at once, and the bytes they take.
inline constexpr std::size_t kMaxPageResources = 10000;
inline constexpr std::uint64_t kMaxPageResourceBytes = 64ull << 20;

// What a webview's pages have made and not yet let go of. Refunds come from any thread.
class ResourceBudget {
 public:
  VELOMARCH_ANY_THREAD std::size_t count() const { return count_.load(); }
  VELOMARCH_ANY_THREAD std::uint64_t bytes() const { return bytes_.load(); }

 private:
  friend class ResourceTable;
  friend class Resource;
  std::atomic<std::size_t> count_{0};
  std::atomic<std::uint64_t> bytes_{0};
};

// A kept object. Subclasses name their kind in a `static constexpr std::string_view kKind`, which
// the table's error texts use.
class Resource {
 public:
  Resource() = default;
  Resource(const Resource&) = delete;
  Resource& operator=(const Resource&) = delete;
  virtual ~Resource();
  virtual std::string_view kind() const = 0;
  // The bytes it takes, charged when a page makes it.
  virtual std::uint64_t cost_bytes() const { return 128; }

 private:
  friend class ResourceTable;
  std::shared_ptr<ResourceBudget> budget_;  // set once, when charged
  std::uint64_t charged_bytes_ = 0;
};

// The page document that asked for an object.
struct ResourceOwner {
  std::string webview;
  shell::DocumentNumber document = 0;
};

// "resource id 7 not found"
std::string resource_not_found(ResourceId rid);
// "resource id 7 is a menu, not an image" (the kinds with their articles)
std::string resource_of_other_kind(ResourceId rid, std::string_view found, std::string_view wanted);

class ResourceTable {
 public:
  // For objects the native side makes itself: owned by no page, charged to none.
  VELOMARCH_ANY_THREAD ResourceId add(std::shared_ptr<Resource> resource);
  // For a page: all or nothing. Objects not yet charged are charged to the owner's webview; fails,
  // adding nothing, when that would pass its budget.
  VELOMARCH_ANY_THREAD Result<std::vector<ResourceId>> add(const ResourceOwner& owner,
                                                           const std::vector<std::shared_ptr<Resource>>& resources);
  VELOMARCH_ANY_THREAD Result<ResourceId> add(const ResourceOwner& owner, std::shared_ptr<Resource> resource);

  // Fails with resource_not_found or resource_of_other_kind.
  template <class T>
  VELOMARCH_ANY_THREAD Result<std::shared_ptr<T>> get(ResourceId rid) const {
    auto found = get_any(rid);
    if (!found) return Error{found.error()};
    auto typed = std::dynamic_pointer_cast<T>(found.value());
    if (!typed) return Error{resource_of_other_kind(rid, found.value()->kind(), T::kKind)};
    return typed;
  }
  VELOMARCH_ANY_THREAD Result<std::shared_ptr<Resource>> get_any(ResourceId rid) const;

  // Releases the table's hold on any kind of object; holders of a shared_ptr keep theirs.
  VELOMARCH_ANY_THREAD Status close(ResourceId rid);
  VELOMARCH_ANY_THREAD std::size_t size() const;
  // Closes the ids made by documents of the webview before `document`.
  VELOMARCH_ANY_THREAD void release_documents_before(std::string_view webview, shell::DocumentNumber document);
  // The webview's budget (an empty one if its pages made nothing yet).
  VELOMARCH_ANY_THREAD std::shared_ptr<const ResourceBudget> budget(std::string_view webview);

 private:
  struct Entry {
    std::shared_ptr<Resource> resource;
    std::string webview;  // empty: the native side's
    shell::DocumentNumber document = 0;
  };
  std::shared_ptr<ResourceBudget> budget_locked(std::string_view webview);
  ResourceId next_id_locked();

  mutable std::mutex mutex_;
  std::map<ResourceId, Entry> entries_;
  std::map<std::string, std::shared_ptr<ResourceBudget>, std::less<>> budgets_;
  ResourceId next_ = 1;
};

}  // namespace velomarch::modules
