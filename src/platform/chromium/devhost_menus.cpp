#include "platform/chromium/devhost_menus.hpp"

#include "core/text_concat.hpp"

namespace velomarch::chromium {
namespace {
using modules::MenuItem;
using modules::MenuKind;

void render(const MenuItem& menu, int depth, std::string& out) {
  for (const auto& item : menu.items()) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    if (item->item_kind() == MenuKind::Predefined && item->predefined() == modules::Predefined::Separator) {
      out += "----\n";
      continue;
    }
    out += item->text();
    if (item->accelerator()) out.append("\t").append(item->accelerator()->text());
    if (item->item_kind() == MenuKind::Check) out += item->checked() ? " [x]" : " [ ]";
    if (!item->enabled()) out += " [disabled]";
    out += "\n";
    if (item->holds_items()) render(*item, depth + 1, out);
  }
}
}  // namespace

std::string render_menu(const MenuItem& menu) {
  std::string out;
  render(menu, 0, out);
  return out;
}

Status DevhostMenus::set_menu_bar(const std::string& window_label, std::shared_ptr<MenuItem> menu) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  if (print_) print_(concat({"menu bar of window ", window_label, ":\n", menu ? render_menu(*menu) : "(none)\n"}));
  bars_[window_label] = std::move(menu);
  return {};
}

Status DevhostMenus::popup(const std::string& window_label, std::shared_ptr<MenuItem> menu,
                           std::optional<shell::PhysicalPosition> at) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  if (print_) {
    const std::string where =
        at ? concat({" at ", std::to_string(at->x), ",", std::to_string(at->y)}) : std::string(" at the pointer");
    print_(concat({"pop-up menu over window ", window_label, where, ":\n", render_menu(*menu)}));
  }
  popup_ = std::move(menu);
  return {};
}

std::shared_ptr<MenuItem> DevhostMenus::menu_bar(const std::string& window_label) const {
  auto it = bars_.find(window_label);
  return it == bars_.end() ? nullptr : it->second;
}

bool DevhostMenus::choose(const std::string& window_label, std::string_view id) {
  VELOMARCH_ASSERT_LOOP_THREAD(thread_);
  std::shared_ptr<MenuItem> item;
  if (popup_) item = std::exchange(popup_, nullptr)->find(id);
  if (!item)
    if (auto bar = menu_bar(window_label)) item = bar->find(id);
  if (!item || !item->enabled() || item->holds_items()) return false;
  item->activate();
  return true;
}

}  // namespace velomarch::chromium
