/*
 * Turns a parsed ItemDescription tree into MenuItems. build_one recurses through the tree and
 * collects each new item in `created`. Only after the whole tree has succeeded does build add
 * those items to the resource table. An item with its own handler sends its id over a channel, and
 * the others inherit their parent's handler.
 */
#include "modules/menu_builder.hpp"

#include <string>

#include "bridge/channel.hpp"

namespace velomarch::modules {

// The handler shares ownership of the channel, so the channel lives as long as any item holding
// it. The item id is sent quoted as a JSON string.
ActivationHandler MenuBuilder::channel_handler(const shell::Invocation& call, wire::CallbackId id) const {
  auto channel = std::make_shared<bridge::Channel>(id, call.webview, queue_, call.document);
  return [channel](const std::string& item_id) { channel->send_json(json_quote(item_id)); };
}

Result<std::shared_ptr<MenuItem>> MenuBuilder::build(const shell::Invocation& call, const ItemDescription& d,
                                                     const ActivationHandler& handler) {
  MenuItems created;
  auto item = build_one(call, d, handler, created);
  if (!item) return item;
  if (auto added = resources_.add_new(call, created); !added) return Error{added.error()};
  return item;
}

Result<std::shared_ptr<MenuItem>> MenuBuilder::build_one(const shell::Invocation& call, const ItemDescription& d,
                                                         const ActivationHandler& inherited, MenuItems& created) {
  // An existing item is returned as it is and is not put in `created`, so it is not registered
  // again.
  if (d.reference) return resources_.find(d.reference->rid, d.reference->kind);

  auto has = [&](MenuPart part) { return menu_kind_has(d.kind, part); };
  MenuItem::Init init;
  init.kind = d.kind;
  // The shared counter is incremented before use, so each id without a description-given id is new
  // across every builder that shares it.
  init.id = d.id ? *d.id : std::to_string(++generated_ids_);
  init.enabled = d.enabled.value_or(true);
  // A `checked` value on a kind without checked state is dropped, not refused.
  init.checked = has(MenuPart::CheckedState) && d.checked.value_or(false);
  init.handler = d.handler ? channel_handler(call, *d.handler) : inherited;
  init.observer = observer_;
  if (has(MenuPart::Accelerator)) init.accelerator = d.accelerator;
  if (d.icon && has(MenuPart::Icon)) {
    auto icon = resources_.image(*d.icon);
    if (!icon) return Error{icon.error()};
    init.icon = std::move(icon).value();
  }
  if (d.kind == MenuKind::Predefined) {
    init.predefined = d.predefined.value_or(Predefined::Separator);
    if (d.about) {
      init.about = d.about->record;
      if (d.about->icon) {
        auto icon = resources_.image(*d.about->icon);
        if (!icon) return Error{icon.error()};
        init.about->icon = std::move(icon).value();
      }
    }
    // This replaces any accelerator in the description. Allow is needed because some built-in
    // accelerators, such as Close Window's Alt+F4, are system combinations.
    if (auto shown = predefined_accelerator(init.predefined))
      init.accelerator = std::move(parse_accelerator(*shown, SystemCombinations::Allow)).value();
    init.text = d.text ? *d.text : predefined_text(init.predefined, init.about ? init.about->name : std::nullopt);
  } else if (has(MenuPart::Text)) {
    init.text = d.text.value_or("");
  }

  MenuItems children;
  for (const ItemDescription& child : d.items) {
    auto built = build_one(call, child, init.handler, created);
    if (!built) return built;
    children.push_back(std::move(built).value());
  }
  auto item = std::make_shared<MenuItem>(std::move(init));
  if (!children.empty()) {
    if (!item->holds_items()) return Error{menu_kind_lacks(item->item_kind(), MenuPart::Items)};
    if (auto s = item->append(children); !s) return Error{s.error()};
  }
  // Pushed after its children, so `created` lists each subtree children first.
  created.push_back(item);
  return item;
}

}  // namespace velomarch::modules
