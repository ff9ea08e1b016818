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

KeyModifiers held_modifiers() {
  auto down = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  return {down(VK_CONTROL), down(VK_MENU), down(VK_SHIFT)};
}

WORD accelerator_command(HACCEL table, UINT virtual_key, KeyModifiers modifiers) {
  if (!table || virtual_key == 0 || virtual_key > 0xFF) return 0;
  const int count = CopyAcceleratorTableW(table, nullptr, 0);
  if (count <= 0) return 0;
  std::vector<ACCEL> entries(static_cast<std::size_t>(count));
  CopyAcceleratorTableW(table, entries.data(), count);
  for (const ACCEL& entry : entries) {
    if (!(entry.fVirt & FVIRTKEY) || entry.key != virtual_key) continue;
    const KeyModifiers wanted{(entry.fVirt & FCONTROL) != 0, (entry.fVirt & FALT) != 0, (entry.fVirt & FSHIFT) != 0};
    if (wanted == modifiers) return entry.cmd;
  }
  return 0;
}

}  // namespace velomarch::windows
