#include "modules/resource_table.hpp"

#include "shell/application.hpp"

namespace velomarch::modules {
namespace {
std::string with_article(std::string_view kind) {
  const bool vowel = !kind.empty() && std::string_view("aeiou").find(kind.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(kind);
}
}  // namespace

std::string resource_not_found(ResourceId rid) { return "resource id " + std::to_string(rid) + " not found"; }

std::string resource_of_other_kind(ResourceId rid, std::string_view found, std::string_view wanted) {
  return "resource id " + std::to_string(rid) + " is " + with_article(found) + ", not " + with_article(wanted);
}

std::shared_ptr<ResourceTable> ResourceTable::of(shell::Application& app) {
  // manage() keeps the first one, so racing first uses agree.
  app.state().manage(std::make_shared<ResourceTable>());
  return app.state().get<ResourceTable>();
}

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  // Ids are not reused while their object lives, even after the counter wraps.
  while (next_ == 0 || entries_.count(next_)) ++next_;
  const ResourceId rid = next_++;
  entries_.emplace(rid, std::move(resource));
  return rid;
}

shell::Result<std::shared_ptr<Resource>> ResourceTable::get_any(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  if (it == entries_.end()) return shell::Error{resource_not_found(rid)};
  return it->second;
}

shell::Status ResourceTable::close(ResourceId rid) {
  std::shared_ptr<Resource> released;  // destroyed after the lock is let go
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  if (it == entries_.end()) return shell::Error{resource_not_found(rid)};
  released = std::move(it->second);
  entries_.erase(it);
  return {};
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace velomarch::modules
