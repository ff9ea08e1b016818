#include "platform/windows/menu/menu_accelerators.hpp"

#include <vector>

namespace velomarch::windows {
namespace {
using modules::Accelerator;
using modules::MenuItem;
using modules::MenuKind;

bool claims_keys(const MenuItem& item) {
  if (!item.accelerator() || item.accelerator()->has(Accelerator::kSuper)) return false;
  if (item.item_kind() != MenuKind::Predefined) return true;
  // Close Window's Alt+F4 is the system's own; edit commands belong to the focused webview.
  const auto p = item.predefined();
  return !modules::predefined_is_edit_command(p) && p != modules::Predefined::CloseWindow &&
         !modules::predefined_without_role(p);
}

void collect(const std::shared_ptr<MenuItem>& item, CommandIds& ids, std::vector<ACCEL>& out) {
  if (claims_keys(*item)) {
    const Accelerator& a = *item->accelerator();
    ACCEL entry{};
    entry.fVirt = static_cast<BYTE>(FVIRTKEY | (a.has(Accelerator::kCtrl) ? FCONTROL : 0) |
                                    (a.has(Accelerator::kAlt) ? FALT : 0) | (a.has(Accelerator::kShift) ? FSHIFT : 0));
    entry.key = a.virtual_key;
    entry.cmd = static_cast<WORD>(ids.id_for(item));
    if (entry.cmd) out.push_back(entry);
  }
  for (const auto& child : item->items()) collect(child, ids, out);
}
}  // namespace

HACCEL make_accelerator_table(const MenuItem& menu, CommandIds& ids) {
  std::vector<ACCEL> entries;
  for (const auto& child : menu.items()) collect(child, ids, entries);
  if (entries.empty()) return nullptr;
  return CreateAcceleratorTableW(entries.data(), static_cast<int>(entries.size()));
}

}  // namespace velomarch::windows
