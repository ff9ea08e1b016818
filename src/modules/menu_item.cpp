/*
 * Keeps the menu tree in memory: each item owns its children through shared pointers and keeps raw
 * back-pointers to every menu it sits in, one per place. Each menu caches its depth and its
 * expanded item count. After any change to a child list, upward walks from the changed menu
 * through its holders, and each menu is re-measured in that order. insert measures every affected
 * menu before it commits anything, while remove and remove_at commit first and then re-measure.
 * Each successful mutation ends in changed(), which tells the observer, and every mutator asserts
 * it runs on the item's loop thread.
 */
#include "modules/menu_item.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/text_concat.hpp"

namespace velomarch::modules {
namespace {
// One menu's measure: the levels below it and the items below it with every submenu expanded, as
// measure builds them.
struct Size {
  std::size_t depth = 0;
  std::uint64_t expanded = 0;
};
using Sizes = std::unordered_map<const MenuItem*, Size>;

// Sums one level over the children, each adding its own size plus one. Two leaf children give
// depth 1 and expanded 2. A submenu holding those two, plus one more leaf, gives depth max(1+1,
// 0+1) = 2 and expanded (2+1) + (0+1) = 4.
Size measure(const std::vector<std::shared_ptr<MenuItem>>& items, const Sizes& changed) {
  Size out;
  for (const auto& item : items) {
    auto it = changed.find(item.get());
    // A child already measured in this pass is read from `changed`, because during insert its
    // cached fields still hold the old sizes.
    const Size below = it != changed.end() ? it->second : Size{item->depth(), item->expanded_items()};
    out.depth = std::max(out.depth, below.depth + 1);
    out.expanded += below.expanded + 1;
  }
  return out;
}

// Erases only one entry, so an item that sits twice in the same menu stays listed there once.
void forget_one(std::vector<MenuItem*>& holders, const MenuItem* holder) {
  if (auto it = std::find(holders.begin(), holders.end(), holder); it != holders.end()) holders.erase(it);
}
}  // namespace

MenuItem::MenuItem(Init init)
    : kind_(init.kind),
      id_(std::move(init.id)),
      text_(std::move(init.text)),
      enabled_(init.enabled),
      checked_(init.checked),
      accelerator_(std::move(init.accelerator)),
      icon_(std::move(init.icon)),
      predefined_(init.predefined),
      about_(std::move(init.about)),
      handler_(std::move(init.handler)),
      observer_(std::move(init.observer)) {}

// Drops this menu from each child's holders, one entry per place, so children that outlive it keep
// no pointer to it.
MenuItem::~MenuItem() {
  for (const auto& item : items_) forget_one(item->holders_, this);
}

// `start` and every menu above it, each before the menus that hold it.
std::vector<MenuItem*> MenuItem::upward(MenuItem* start) {
  // A post-order walk over holders, reversed at the end. If S is held by A and B, and both are
  // held by R, the walk emits R, A, B, S and the result is S, B, A, R. The `seen` set keeps R from
  // appearing twice.
  std::vector<MenuItem*> order;
  std::unordered_set<const MenuItem*> seen{start};
  std::vector<std::pair<MenuItem*, std::size_t>> stack{{start, 0}};
  while (!stack.empty()) {
    // `next` is bound into the stack, so it is advanced before emplace_back, which may reallocate
    // the stack. The binding is taken again on the next pass.
    auto& [item, next] = stack.back();
    if (next < item->holders_.size()) {
      MenuItem* holder = item->holders_[next++];
      if (seen.insert(holder).second) stack.emplace_back(holder, 0);
      continue;
    }
    order.push_back(item);
    stack.pop_back();
  }
  std::reverse(order.begin(), order.end());
  return order;
}

// Used after a removal, which can only make menus shallower and smaller, so no limit is checked
// here.
void MenuItem::update_holders() {
  Sizes sizes;
  for (MenuItem* menu : upward(this)) {
    const Size size = measure(menu->items_, sizes);
    menu->depth_ = size.depth;
    menu->expanded_ = size.expanded;
    sizes.emplace(menu, size);
  }
}

// With no observer, the change goes unreported.
void MenuItem::changed() const {
  if (observer_) observer_->menu_changed(*this);
}

void MenuItem::set_text(std::string text) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  text_ = std::move(text);
  changed();
}

void MenuItem::set_enabled(bool enabled) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  enabled_ = enabled;
  changed();
}

void MenuItem::set_checked(bool checked) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  checked_ = checked;
  changed();
}

void MenuItem::set_accelerator(std::optional<Accelerator> accelerator) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  accelerator_ = std::move(accelerator);
  changed();
}

void MenuItem::set_icon(std::shared_ptr<const Image> icon) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  icon_ = std::move(icon);
  changed();
}

Status MenuItem::insert(std::size_t position, const std::vector<std::shared_ptr<MenuItem>>& items) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  if (!holds_items()) return Error{concat({"a ", menu_kind_name(kind_), " holds no items"})};
  if (position > items_.size())
    return Error{concat({"position ", std::to_string(position), " is out of range for a menu of ",
                         std::to_string(items_.size()), " items"})};
  // Holds this menu first, then every menu above it. An inserted item found in it is this menu or
  // one that holds it.
  const std::vector<MenuItem*> above = upward(this);
  for (const auto& item : items) {
    if (item->kind_ == MenuKind::Menu) return Error{"a Menu cannot be an item of another menu"};
    if (std::find(above.begin(), above.end(), item.get()) != above.end()) return Error{"a menu cannot contain itself"};
  }
  // Measured before anything changes, so a refusal leaves every menu as it was.
  std::vector<std::shared_ptr<MenuItem>> next;
  // `next` is the child list as it would be after the insert. It stays unused if any check
  // refuses.
  next.reserve(items_.size() + items.size());
  next.insert(next.end(), items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(position));
  next.insert(next.end(), items.begin(), items.end());
  next.insert(next.end(), items_.begin() + static_cast<std::ptrdiff_t>(position), items_.end());
  Sizes sizes;
  // The chain is measured bottom-up: this menu against `next`, every holder against its own list,
  // and children already in `sizes` with their new values. The first menu over a limit fails the
  // whole call.
  for (MenuItem* menu : above) {
    const Size size = measure(menu == this ? next : menu->items_, sizes);
    if (size.depth > kMaxMenuDepth)
      return Error{concat({"a menu cannot nest more than ", std::to_string(kMaxMenuDepth), " levels of items"})};
    if (size.expanded > kMaxMenuExpandedItems)
      return Error{concat({"a menu cannot hold more than ", std::to_string(kMaxMenuExpandedItems),
                           " items with its submenus expanded"})};
    sizes.emplace(menu, size);
  }
  items_ = std::move(next);
  // One holder entry for each inserted copy, matching the one entry forget_one removes per place.
  for (const auto& item : items) item->holders_.push_back(this);
  for (MenuItem* menu : above) {
    menu->depth_ = sizes[menu].depth;
    menu->expanded_ = sizes[menu].expanded;
  }
  // Only this menu is reported, even though the cached sizes of the menus above it changed too.
  changed();
  return {};
}

Status MenuItem::remove(const MenuItem& item) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  // Only the first match is removed. The loop returns right after erase, so the invalidated
  // iterator is never used again.
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() != &item) continue;
    forget_one((*it)->holders_, this);
    items_.erase(it);
    update_holders();
    changed();
    return {};
  }
  return Error{"the item is not in this menu"};
}

std::shared_ptr<MenuItem> MenuItem::remove_at(std::size_t position) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  // An out-of-range position returns null instead of failing.
  if (position >= items_.size()) return nullptr;
  // The copy keeps the item alive once erase drops the menu's own reference.
  auto removed = items_[position];
  forget_one(removed->holders_, this);
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  update_holders();
  changed();
  return removed;
}

std::shared_ptr<MenuItem> MenuItem::find(std::string_view id) const {
  std::unordered_set<const MenuItem*> searched;
  return find_below(id, searched);
}

// A submenu that sits in several places was searched in full the first time: the depth-first
// first match cannot lie in it when it is met again.
std::shared_ptr<MenuItem> MenuItem::find_below(std::string_view id, std::unordered_set<const MenuItem*>& searched) const {
  // Checks each child's id, then descends into it before moving to the next child. A submenu is
  // marked searched only after a full search that found nothing.
  for (const auto& item : items_) {
    if (item->id_ == id) return item;
    if (item->items_.empty() || searched.count(item.get())) continue;
    if (auto below = item->find_below(id, searched)) return below;
    searched.insert(item.get());
  }
  return nullptr;
}

bool MenuItem::contains(const MenuItem& other) const {
  // The list holds `other` and every menu above it, so this item appears in it exactly when
  // `other` is this item or sits below it.
  const auto above = upward(const_cast<MenuItem*>(&other));
  return std::find(above.begin(), above.end(), this) != above.end();
}

void MenuItem::activate() {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  // The toggle goes through set_checked so the observer hears of it, and it happens before the
  // handler runs.
  if (menu_kind_has(kind_, MenuPart::CheckedState)) set_checked(!checked_);
  if (handler_) handler_(id_);
}

}  // namespace velomarch::modules
