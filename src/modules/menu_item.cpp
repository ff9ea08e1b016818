#include "modules/menu_item.hpp"

#include <array>

#include "core/text_concat.hpp"

namespace velomarch::modules {
namespace {
constexpr std::array<std::string_view, 6> kKindNames = {"Menu", "MenuItem", "Predefined", "Submenu", "Check", "Icon"};
}  // namespace

std::string_view menu_kind_name(MenuKind kind) { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<MenuKind> menu_kind_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (kKindNames[i] == name) return static_cast<MenuKind>(i);
  return std::nullopt;
}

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

shell::Status MenuItem::insert(std::size_t position, const std::vector<std::shared_ptr<MenuItem>>& items) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  if (!holds_items()) return shell::Error{concat({"a ", menu_kind_name(kind_), " holds no items"})};
  if (position > items_.size())
    return shell::Error{concat({"position ", std::to_string(position), " is out of range for a menu of ",
                                std::to_string(items_.size()), " items"})};
  for (const auto& item : items) {
    if (item->kind_ == MenuKind::Menu) return shell::Error{"a Menu cannot be an item of another menu"};
    if (item->contains(*this)) return shell::Error{"a menu cannot contain itself"};
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
  changed();
  return {};
}

shell::Status MenuItem::remove(const MenuItem& item) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() != &item) continue;
    items_.erase(it);
    changed();
    return {};
  }
  return shell::Error{"the item is not in this menu"};
}

std::shared_ptr<MenuItem> MenuItem::remove_at(std::size_t position) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  if (position >= items_.size()) return nullptr;
  auto removed = items_[position];
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(position));
  changed();
  return removed;
}

std::shared_ptr<MenuItem> MenuItem::find(std::string_view id) const {
  for (const auto& item : items_) {
    if (item->id_ == id) return item;
    if (auto below = item->find(id)) return below;
  }
  return nullptr;
}

bool MenuItem::contains(const MenuItem& other) const {
  if (this == &other) return true;
  for (const auto& item : items_)
    if (item->contains(other)) return true;
  return false;
}

void MenuItem::activate() {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  if (kind_ == MenuKind::Check) set_checked(!checked_);
  if (handler_) handler_(id_);
}

}  // namespace velomarch::modules
