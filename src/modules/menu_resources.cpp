/*
 * Looks up menu items and images in the shared resource table by rid, checking their kind, and
 * registers items for the webview and document of the call that made or reports them. Ownership
 * comes from the call's webview label and document number, so the table can later release them by
 * document.
 */
#include "modules/menu_resources.hpp"

#include <string>

#include "core/text_concat.hpp"

namespace velomarch::modules {
namespace {

std::string wrong_kind(ResourceId rid, MenuKind found, MenuKind wanted) {
  return concat({"resource id ", std::to_string(rid), " is a menu item of kind ", menu_kind_name(found), ", not ",
                 menu_kind_name(wanted)});
}

ResourceOwner owner(const shell::Invocation& call) { return {call.webview_label, call.document}; }

}  // namespace

Result<std::shared_ptr<MenuItem>> MenuResources::find(ResourceId rid, std::optional<MenuKind> kind) const {
  auto item = table_.get<MenuItem>(rid);
  if (!item) return Error{item.error()};
  // The table's type check runs first, so a rid holding an image fails with the table's text
  // before any kind is compared.
  if (kind && item.value()->item_kind() != *kind) return Error{wrong_kind(rid, item.value()->item_kind(), *kind)};
  return item;
}

Result<MenuItems> MenuResources::find_all(const std::vector<ItemReference>& references) const {
  MenuItems out;
  for (const auto& r : references) {
    auto item = find(r.rid, r.kind);
    // Stops at the first bad reference and returns none of the items found before it.
    if (!item) return Error{item.error()};
    out.push_back(std::move(item).value());
  }
  return out;
}

Result<std::shared_ptr<const Image>> MenuResources::image(ResourceId rid) const {
  auto found = table_.get<Image>(rid);
  if (!found) return Error{found.error()};
  return std::shared_ptr<const Image>(std::move(found).value());
}

Status MenuResources::add_new(const shell::Invocation& call, const MenuItems& created) {
  auto rids = table_.add(owner(call), std::vector<std::shared_ptr<Resource>>(created.begin(), created.end()));
  if (!rids) return Error{rids.error()};
  // The table returns rids in the order of `created`, so each item takes the rid at its own index.
  for (std::size_t i = 0; i < created.size(); ++i) created[i]->set_rid(rids.value()[i]);
  return {};
}

ResourceId MenuResources::rid_of(const shell::Invocation& call, const std::shared_ptr<MenuItem>& item) {
  // A stored rid counts only if the table still holds this very object under it; after the page
  // closes it, the number may be free or given to another resource, and 0 means the item was never
  // registered.
  if (item->rid() != 0) {
    auto held = table_.get_any(item->rid());
    if (held && held.value().get() == item.get()) return item->rid();
  }
  auto rid = table_.add(owner(call), item);
  // An already charged item adds nothing to the count, but if the owner's registration still
  // fails, the item is entered unowned, so a rid is always returned.
  item->set_rid(rid ? rid.value() : table_.add(item));
  return item->rid();
}

json::value MenuResources::describe(const shell::Invocation& call, const std::shared_ptr<MenuItem>& item) {
  return json::array{rid_of(call, item), json::string(item->id()), json::string(menu_kind_name(item->item_kind()))};
}

json::value MenuResources::rid_and_id(const shell::Invocation& call, const std::shared_ptr<MenuItem>& item) {
  if (!item) return nullptr;
  return json::array{rid_of(call, item), json::string(item->id())};
}

}  // namespace velomarch::modules
