/*
 * Builds the default menu bar as plain description data: File, Edit, View, Window and Help
 * submenus of predefined items. The About item is filled from the application's configuration and
 * package.
 */
#include "modules/menu_default.hpp"

#include <initializer_list>

namespace velomarch::modules {
namespace {

ItemDescription predefined(Predefined item) {
  ItemDescription d;
  d.kind = MenuKind::Predefined;
  d.predefined = item;
  return d;
}

ItemDescription submenu(std::string text, std::initializer_list<Predefined> items) {
  ItemDescription d;
  d.kind = MenuKind::Submenu;
  d.text = std::move(text);
  // These items carry no id or handler, so the builder generates their ids and they inherit the
  // menu's handler.
  for (Predefined item : items) d.items.push_back(predefined(item));
  return d;
}

AboutDescription about(const ApplicationContext& context) {
  AboutDescription a;
  // Configuration values win over the package's. The package's whole authors text becomes a single
  // entry, and empty authors or description are left unset.
  a.record.name = context.config.product_name.value_or(context.package.name);
  a.record.version = context.config.version.value_or(context.package.version.to_string());
  if (!context.package.authors.empty()) a.record.authors.emplace_back(context.package.authors);
  if (!context.package.description.empty()) a.record.comments = std::string(context.package.description);
  return a;
}

}  // namespace

ItemDescription default_menu_description(const ApplicationContext& context) {
  using P = Predefined;
  ItemDescription menu;
  menu.kind = MenuKind::Menu;
  menu.items.push_back(submenu("&File", {P::CloseWindow, P::Separator, P::Quit}));
  menu.items.push_back(
      submenu("&Edit", {P::Undo, P::Redo, P::Separator, P::Cut, P::Copy, P::Paste, P::Separator, P::SelectAll}));
  menu.items.push_back(submenu("&View", {P::Fullscreen}));
  menu.items.push_back(submenu("&Window", {P::Minimize, P::Maximize, P::Separator, P::CloseWindow}));
  ItemDescription help = submenu("&Help", {});
  ItemDescription about_item = predefined(P::About);
  about_item.about = about(context);
  help.items.push_back(std::move(about_item));
  menu.items.push_back(std::move(help));
  return menu;
}

}  // namespace velomarch::modules
