#pragma once
// The menu items and images of the resource table as the menu commands see them: found by the rid
// (and kind) a page names, and registered for the document that made or asks for them.
//
// Event-loop thread only, like the items.
#include <memory>
#include <optional>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "modules/image.hpp"
#include "modules/menu_description.hpp"
#include "modules/menu_item.hpp"
#include "modules/resource_table.hpp"
#include "shell/invocation.hpp"

namespace velomarch::modules {

using MenuItems = std::vector<std::shared_ptr<MenuItem>>;

class MenuResources {
 public:
  explicit MenuResources(ResourceTable& table) : table_(table) {}

  // Fails with the table's text, or when `kind` is given and the item is of another kind.
  Result<std::shared_ptr<MenuItem>> find(ResourceId rid, std::optional<MenuKind> kind) const;
  Result<MenuItems> find_all(const std::vector<ItemReference>& references) const;
  Result<std::shared_ptr<const Image>> image(ResourceId rid) const;

  // Items a call has just built, charged to the calling document all at once: on failure none
  // joins the table.
  Status add_new(const shell::Invocation& call, const MenuItems& created);

  // The item's rid, registering it again, for the calling document, if the page has closed the one
  // it had. Every item a page made was charged when made, so this charges nothing new.
  ResourceId rid_of(const shell::Invocation& call, const std::shared_ptr<MenuItem>& item);
  // [rid, id, kind]
  json::value describe(const shell::Invocation& call, const std::shared_ptr<MenuItem>& item);
  // [rid, id], or null for no item
  json::value rid_and_id(const shell::Invocation& call, const std::shared_ptr<MenuItem>& item);

 private:
  ResourceTable& table_;
};

}  // namespace velomarch::modules
