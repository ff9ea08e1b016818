/*
 * Keeps resources under numeric rids behind one mutex, with per-webview budgets that cap how many
 * resources a page holds and how many bytes they cost. Adding with an owner charges each resource
 * not yet charged to that webview's budget and records the document. The resource keeps its budget
 * and refunds it from its destructor, so a charge lasts as long as the object rather than the
 * entry. Entries leave through close or release_documents_before, and the released objects are
 * destroyed after the lock is let go.
 */
#include "modules/resource_table.hpp"

namespace velomarch::modules {
namespace {
std::string with_article(std::string_view kind) {
  // Only a lowercase leading vowel is checked: "image" gives "an image", "menu item" gives "a menu
  // item".
  const bool vowel = !kind.empty() && std::string_view("aeiou").find(kind.front()) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(kind);
}
}  // namespace

std::string resource_not_found(ResourceId rid) { return "resource id " + std::to_string(rid) + " not found"; }

std::string resource_of_other_kind(ResourceId rid, std::string_view found, std::string_view wanted) {
  return "resource id " + std::to_string(rid) + " is " + with_article(found) + ", not " + with_article(wanted);
}

Resource::~Resource() {
  if (!budget_) return;
  // Refunds exactly what was charged, as recorded in charged_bytes_, even if cost_bytes() would
  // now answer differently.
  budget_->count_.fetch_sub(1);
  budget_->bytes_.fetch_sub(charged_bytes_);
}

ResourceId ResourceTable::next_id_locked() {
  // Ids are not reused while their object lives, even after the counter wraps.
  while (next_ == 0 || entries_.count(next_)) ++next_;
  return next_++;
}

std::shared_ptr<ResourceBudget> ResourceTable::budget_locked(std::string_view webview) {
  auto it = budgets_.find(webview);
  // A webview's budget is made on first use and kept in budgets_, so later charges for that
  // webview share it.
  if (it == budgets_.end()) it = budgets_.emplace(std::string(webview), std::make_shared<ResourceBudget>()).first;
  return it->second;
}

std::shared_ptr<const ResourceBudget> ResourceTable::budget(std::string_view webview) {
  std::lock_guard lock(mutex_);
  return budget_locked(webview);
}

ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
  std::lock_guard lock(mutex_);
  const ResourceId rid = next_id_locked();
  // Unowned entries have an empty webview and charge nothing, so release_documents_before leaves
  // them in place.
  entries_.emplace(rid, Entry{std::move(resource), {}, 0});
  return rid;
}

Result<std::vector<ResourceId>> ResourceTable::add(const ResourceOwner& owner,
                                                   const std::vector<std::shared_ptr<Resource>>& resources) {
  std::lock_guard lock(mutex_);
  auto budget = budget_locked(owner.webview);
  std::size_t count = 0;
  std::uint64_t bytes = 0;
  // Resources that already carry a budget, possibly another webview's, are not counted again; only
  // new ones are measured.
  for (const auto& r : resources)
    if (!r->budget_) {
      ++count;
      bytes += r->cost_bytes();
    }
  // Charges happen under the table's lock; refunds may run meanwhile, which only leaves more room.
  if (budget->count_.load() + count > kMaxPageResources)
    return Error{"resource limit: a page may keep at most " + std::to_string(kMaxPageResources) +
                 " images, menus and menu items"};
  // Like the count check, this runs before anything changes, so a refused batch leaves no entry
  // and no charge.
  if (budget->bytes_.load() + bytes > kMaxPageResourceBytes)
    return Error{"resource limit: a page's images, menus and menu items may take at most " +
                 std::to_string(kMaxPageResourceBytes >> 20) + " MiB"};
  std::vector<ResourceId> rids;
  rids.reserve(resources.size());
  for (const auto& r : resources) {
    if (!r->budget_) {
      r->charged_bytes_ = r->cost_bytes();
      r->budget_ = budget;
      budget->count_.fetch_add(1);
      budget->bytes_.fetch_add(r->charged_bytes_);
    }
    // Every resource gets a fresh rid whether it was charged now or before, so one object can sit
    // under several rids.
    const ResourceId rid = next_id_locked();
    entries_.emplace(rid, Entry{r, owner.webview, owner.document});
    rids.push_back(rid);
  }
  return rids;
}

Result<ResourceId> ResourceTable::add(const ResourceOwner& owner, std::shared_ptr<Resource> resource) {
  auto rids = add(owner, std::vector<std::shared_ptr<Resource>>{std::move(resource)});
  if (!rids) return Error{rids.error()};
  return rids.value().front();
}

Result<std::shared_ptr<Resource>> ResourceTable::get_any(ResourceId rid) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  if (it == entries_.end()) return Error{resource_not_found(rid)};
  return it->second.resource;
}

Status ResourceTable::close(ResourceId rid) {
  // Declared before the lock, so it is destroyed after the lock is released, and the destructor's
  // refund and any further teardown run outside the table's mutex.
  std::shared_ptr<Resource> released;  // destroyed after the lock is let go
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  if (it == entries_.end()) return Error{resource_not_found(rid)};
  released = std::move(it->second.resource);
  entries_.erase(it);
  return {};
}

void ResourceTable::release_documents_before(std::string_view webview, shell::DocumentNumber document) {
  std::vector<std::shared_ptr<Resource>> released;  // destroyed after the lock is let go
  std::lock_guard lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    // When a page moves on to document 3, the entries of documents 1 and 2 for that webview go;
    // other webviews and unowned entries stay.
    if (!it->second.webview.empty() && it->second.webview == webview && it->second.document < document) {
      released.push_back(std::move(it->second.resource));
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

std::size_t ResourceTable::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace velomarch::modules
