#include "modules/menu_module.hpp"

#include <cmath>
#include <map>

#include "bridge/channel.hpp"
#include "core/text_concat.hpp"
#include "modules/image.hpp"
#include "modules/menu_default.hpp"
#include "modules/menu_description.hpp"
#include "modules/menu_item.hpp"
#include "modules/menu_platform.hpp"
#include "modules/module_command.hpp"
#include "modules/resource_table.hpp"
#include "shell/application.hpp"

namespace velomarch::modules {
namespace {

// Passes model changes on to whichever platform the host has installed by then.
class PlatformRelay final : public MenuObserver {
 public:
  explicit PlatformRelay(shell::Application& app) : app_(app) {}
  void menu_changed(const MenuItem& item) override {
    if (auto platform = app_.state().get<MenuPlatform>()) platform->menu_changed(item);
  }

 private:
  shell::Application& app_;
};

std::string wrong_kind(ResourceId rid, MenuKind found, MenuKind wanted) {
  return concat({"resource id ", std::to_string(rid), " is a menu item of kind ", menu_kind_name(found), ", not ",
                 menu_kind_name(wanted)});
}

std::string lacks(const MenuItem& item, std::string_view what) {
  return concat({"a ", menu_kind_name(item.item_kind()), " item has no ", what});
}

// `at` of popup: {"Physical": {x, y}}, {"Logical": {x, y}}, or a bare {x, y} in physical pixels.
struct PagePosition {
  bool logical = false;
  double x = 0, y = 0;
};

struct PagePositionArg {
  ArgResult<PagePosition> operator()(const json::value& v) const {
    const json::object* o = v.if_object();
    if (!o) return ArgError{invalid_type(v, "a position")};
    PagePosition p;
    if (o->size() == 1 && (o->contains("Physical") || o->contains("Logical"))) {
      p.logical = o->contains("Logical");
      const json::value& inner = o->begin()->value();
      if (!inner.is_object()) return ArgError{invalid_type(inner, "a position")};
      o = &inner.get_object();
    }
    const json::value* x = o->if_contains("x");
    const json::value* y = o->if_contains("y");
    if (!x || !y) return ArgError{"a position needs `x` and `y`"};
    auto xs = ArgConverter<double>{}(*x);
    if (!xs) return ArgError{xs.error()};
    auto ys = ArgConverter<double>{}(*y);
    if (!ys) return ArgError{ys.error()};
    if (!std::isfinite(*xs) || !std::isfinite(*ys)) return ArgError{"a position needs finite numbers"};
    p.x = *xs;
    p.y = *ys;
    return p;
  }
};

std::int32_t to_pixels(double v) {
  const double r = std::round(v);
  if (r < -1e9) return -1000000000;
  if (r > 1e9) return 1000000000;
  return static_cast<std::int32_t>(r);
}

class MenuModule final : public shell::CommandExtension {
 public:
  MenuModule(std::shared_ptr<ResourceTable> table, std::shared_ptr<bridge::ChannelDataQueue> queue)
      : CommandExtension("menu"), table_(std::move(table)), queue_(std::move(queue)) {
    add("new", &MenuModule::create);
    add("create_default", &MenuModule::create_default);
    add("append", &MenuModule::append);
    add("prepend", &MenuModule::prepend);
    add("insert", &MenuModule::insert);
    add("remove", &MenuModule::remove);
    add("remove_at", &MenuModule::remove_at);
    add("items", &MenuModule::items);
    add("get", &MenuModule::get);
    add("popup", &MenuModule::popup);
    add("set_as_app_menu", &MenuModule::set_as_app_menu);
    add("set_as_window_menu", &MenuModule::set_as_window_menu);
    add("set_as_windows_menu_for_nsapp", &MenuModule::other_platform_role);
    add("set_as_help_menu_for_nsapp", &MenuModule::other_platform_role);
    add("text", &MenuModule::text);
    add("set_text", &MenuModule::set_text);
    add("is_enabled", &MenuModule::is_enabled);
    add("set_enabled", &MenuModule::set_enabled);
    add("set_accelerator", &MenuModule::set_accelerator);
    add("is_checked", &MenuModule::is_checked);
    add("set_checked", &MenuModule::set_checked);
    add("set_icon", &MenuModule::set_icon);
  }

 protected:
  shell::Status set_up(shell::Application& app, const json::value&) override {
    app_ = &app;
    relay_ = std::make_shared<PlatformRelay>(app);
    return {};
  }

 private:
  using Member = void (MenuModule::*)(shell::Invocation&);
  using Items = std::vector<std::shared_ptr<MenuItem>>;

  void add(std::string name, Member member) {
    add_command(std::move(name), [this, member](shell::Invocation&& call) {
      if (!app_) return std::move(call.reply).fail("the menu module is not set up");
      VELOMARCH_ASSERT_LOOP_THREAD(app_->loop());
      (this->*member)(call);
    });
  }

  // ---- lookups

  shell::Result<std::shared_ptr<MenuItem>> find(ResourceId rid, std::optional<MenuKind> kind) const {
    auto item = table_->get<MenuItem>(rid);
    if (!item) return shell::Error{item.error()};
    if (kind && item.value()->item_kind() != *kind)
      return shell::Error{wrong_kind(rid, item.value()->item_kind(), *kind)};
    return item;
  }

  // The item named by the call's `rid` (and `kind`, unless `kind` is given here); null once the
  // failure has been answered.
  std::shared_ptr<MenuItem> item_arg(shell::Invocation& call, std::optional<MenuKind> kind = std::nullopt) {
    auto rid = arg<ResourceId>(call, "rid");
    if (failed(call, rid)) return nullptr;
    if (!kind) {
      auto named = arg<MenuKind>(call, "kind", MenuKindArg{});
      if (failed(call, named)) return nullptr;
      kind = *named;
    }
    auto item = find(*rid, kind);
    if (!item) {
      std::move(call.reply).fail(item.error());
      return nullptr;
    }
    return std::move(item).value();
  }

  std::shared_ptr<MenuItem> container_arg(shell::Invocation& call) {
    auto item = item_arg(call);
    if (item && !item->holds_items()) {
      std::move(call.reply).fail(lacks(*item, "items"));
      return nullptr;
    }
    return item;
  }

  shell::Result<std::shared_ptr<const Image>> image(ResourceId rid) const {
    auto found = table_->get<Image>(rid);
    if (!found) return shell::Error{found.error()};
    return std::shared_ptr<const Image>(std::move(found).value());
  }

  // The window a call names by `window`, or the caller's; fails with "window not found".
  shell::Result<std::shared_ptr<shell::Window>> window_arg(shell::Invocation& call, std::string& label) {
    auto named = arg<std::optional<std::string>>(call, "window");
    if (!named) return shell::Error{named.error()};
    label = named->value_or(call.window_label);
    auto window = app_->windows().find(label);
    if (!window) return shell::Error{"window not found"};
    return window;
  }

  std::shared_ptr<MenuPlatform> platform() const { return app_->state().get<MenuPlatform>(); }

  // ---- the page's view of items

  static ResourceOwner owner(const shell::Invocation& call) { return {call.webview_label, call.document}; }

  // The item's rid, registering it again, for the calling document, if the page has closed the one
  // it had. Every item a page made was charged when made, so this charges nothing new.
  ResourceId rid_of(const shell::Invocation& call, const std::shared_ptr<MenuItem>& item) {
    if (item->rid() != 0) {
      auto held = table_->get_any(item->rid());
      if (held && held.value().get() == item.get()) return item->rid();
    }
    auto rid = table_->add(owner(call), item);
    item->set_rid(rid ? rid.value() : table_->add(item));
    return item->rid();
  }

  json::value describe(const shell::Invocation& call, const std::shared_ptr<MenuItem>& item) {
    return json::array{rid_of(call, item), json::string(item->id()),
                       json::string(menu_kind_name(item->item_kind()))};
  }

  json::value rid_and_id(const shell::Invocation& call, const std::shared_ptr<MenuItem>& item) {
    if (!item) return nullptr;
    return json::array{rid_of(call, item), json::string(item->id())};
  }

  // ---- building items

  ActivationHandler channel_handler(const shell::Invocation& call, CallbackId id) {
    auto channel = std::make_shared<bridge::Channel>(id, call.webview, queue_, call.document);
    return [channel](const std::string& item_id) { channel->send_json(json_quote(item_id)); };
  }

  // Builds the item and its new children; they join the resource table only when all of it has
  // been built, so a failure leaves nothing behind.
  shell::Result<std::shared_ptr<MenuItem>> build(const shell::Invocation& call, const ItemDescription& d,
                                                 const ActivationHandler& inherited, Items& created) {
    if (d.reference) return find(d.reference->rid, d.reference->kind);

    MenuItem::Init init;
    init.kind = d.kind;
    init.id = d.id ? *d.id : std::to_string(++generated_ids_);
    init.enabled = d.enabled.value_or(true);
    init.checked = d.kind == MenuKind::Check && d.checked.value_or(false);
    init.handler = d.handler ? channel_handler(call, *d.handler) : inherited;
    init.observer = relay_;
    if (d.kind == MenuKind::MenuItem || d.kind == MenuKind::Check || d.kind == MenuKind::Icon)
      init.accelerator = d.accelerator;
    if (d.icon && (d.kind == MenuKind::Icon || d.kind == MenuKind::Submenu)) {
      auto icon = image(*d.icon);
      if (!icon) return shell::Error{icon.error()};
      init.icon = std::move(icon).value();
    }
    if (d.kind == MenuKind::Predefined) {
      init.predefined = d.predefined.value_or(Predefined::Separator);
      if (d.about) {
        init.about = d.about->record;
        if (d.about->icon) {
          auto icon = image(*d.about->icon);
          if (!icon) return shell::Error{icon.error()};
          init.about->icon = std::move(icon).value();
        }
      }
      if (auto shown = predefined_accelerator(init.predefined))
        init.accelerator = std::move(parse_accelerator(*shown, SystemCombinations::Allow)).value();
      init.text = d.text ? *d.text : predefined_text(init.predefined, init.about ? init.about->name : std::nullopt);
    } else if (d.kind != MenuKind::Menu) {
      init.text = d.text.value_or("");
    }

    Items children;
    for (const ItemDescription& child : d.items) {
      auto built = build(call, child, init.handler, created);
      if (!built) return built;
      children.push_back(std::move(built).value());
    }
    auto item = std::make_shared<MenuItem>(std::move(init));
    if (!children.empty()) {
      if (!item->holds_items()) return shell::Error{lacks(*item, "items")};
      if (auto s = item->append(children); !s) return shell::Error{s.error()};
    }
    created.push_back(item);
    return item;
  }

  shell::Result<std::shared_ptr<MenuItem>> build_all(const shell::Invocation& call, const ItemDescription& d,
                                                     const ActivationHandler& handler) {
    Items created;
    auto item = build(call, d, handler, created);
    if (!item) return item;
    auto rids = table_->add(owner(call), std::vector<std::shared_ptr<Resource>>(created.begin(), created.end()));
    if (!rids) return shell::Error{rids.error()};
    for (std::size_t i = 0; i < created.size(); ++i) created[i]->set_rid(rids.value()[i]);
    return item;
  }

  // ---- commands

  void create(shell::Invocation& call) {
    auto kind = arg<MenuKind>(call, "kind", MenuKindArg{});
    if (failed(call, kind)) return;
    auto options = arg<std::optional<json::value>>(call, "options");
    if (failed(call, options)) return;
    auto handler = arg<CallbackId>(call, "handler", bridge::ChannelArg{});
    if (failed(call, handler)) return;
    auto description = read_item_description(options->value_or(nullptr), *kind);
    if (!description)
      return std::move(call.reply)
          .fail(concat({"invalid args `options` for command `", call.command, "`: ", description.error()}));
    auto item = build_all(call, *description, channel_handler(call, *handler));
    if (!item) return std::move(call.reply).fail(item.error());
    reply_value(call, rid_and_id(call, item.value()));
  }

  void create_default(shell::Invocation& call) {
    auto item = build_all(call, default_menu_description(app_->context()), {});
    if (!item) return std::move(call.reply).fail(item.error());
    reply_value(call, rid_and_id(call, item.value()));
  }

  shell::Result<Items> referenced(const std::vector<ItemReference>& references) const {
    Items out;
    for (const auto& r : references) {
      auto item = find(r.rid, r.kind);
      if (!item) return shell::Error{item.error()};
      out.push_back(std::move(item).value());
    }
    return out;
  }

  enum class Where { End, Start, At };

  void add_items(shell::Invocation& call, Where where) {
    auto container = container_arg(call);
    if (!container) return;
    auto references = arg<std::vector<ItemReference>>(call, "items", ItemReferencesArg{});
    if (failed(call, references)) return;
    std::size_t position = where == Where::Start ? 0 : container->items().size();
    if (where == Where::At) {
      auto at = arg<std::size_t>(call, "position");
      if (failed(call, at)) return;
      position = *at;
    }
    auto items = referenced(*references);
    if (!items) return std::move(call.reply).fail(items.error());
    reply_status(call, container->insert(position, items.value()));
  }

  void append(shell::Invocation& call) { add_items(call, Where::End); }
  void prepend(shell::Invocation& call) { add_items(call, Where::Start); }
  void insert(shell::Invocation& call) { add_items(call, Where::At); }

  void remove(shell::Invocation& call) {
    auto container = container_arg(call);
    if (!container) return;
    auto reference = arg<ItemReference>(call, "item", ItemReferenceArg{});
    if (failed(call, reference)) return;
    auto item = find(reference->rid, reference->kind);
    if (!item) return std::move(call.reply).fail(item.error());
    reply_status(call, container->remove(*item.value()));
  }

  void remove_at(shell::Invocation& call) {
    auto container = container_arg(call);
    if (!container) return;
    auto position = arg<std::size_t>(call, "position");
    if (failed(call, position)) return;
    auto removed = container->remove_at(*position);
    reply_value(call, removed ? describe(call, removed) : json::value(nullptr));
  }

  void items(shell::Invocation& call) {
    auto container = container_arg(call);
    if (!container) return;
    json::array out;
    for (const auto& item : container->items()) out.push_back(describe(call, item));
    reply_value(call, out);
  }

  void get(shell::Invocation& call) {
    auto container = container_arg(call);
    if (!container) return;
    auto id = arg<std::string>(call, "id");
    if (failed(call, id)) return;
    auto found = container->find(*id);
    reply_value(call, found ? describe(call, found) : json::value(nullptr));
  }

  void popup(shell::Invocation& call) {
    auto menu = container_arg(call);
    if (!menu) return;
    std::string label;
    auto window = window_arg(call, label);
    if (!window) return std::move(call.reply).fail(window.error());
    auto at = arg<std::optional<PagePosition>>(call, "at", PagePositionArg{});
    if (failed(call, at)) return;
    std::optional<shell::PhysicalPosition> physical;
    if (*at) {
      const double scale = (*at)->logical ? window.value()->scale_factor() : 1.0;
      physical = shell::PhysicalPosition{to_pixels((*at)->x * scale), to_pixels((*at)->y * scale)};
    }
    auto p = platform();
    if (!p) return reply_null(call);  // nowhere to show it
    reply_status(call, p->popup(label, menu, physical));
  }

  void set_as_app_menu(shell::Invocation& call) {
    auto menu = item_arg(call, MenuKind::Menu);
    if (!menu) return;
    auto previous = std::exchange(app_menu_, menu);
    // The application menu is the bar of every window without one of its own.
    if (auto p = platform())
      for (const auto& window : app_->windows().all())
        if (!window_menus_.count(window->label())) (void)p->set_menu_bar(window->label(), menu);
    reply_value(call, rid_and_id(call, previous));
  }

  void set_as_window_menu(shell::Invocation& call) {
    auto menu = item_arg(call, MenuKind::Menu);
    if (!menu) return;
    std::string label;
    auto window = window_arg(call, label);
    if (!window) return std::move(call.reply).fail(window.error());
    if (auto p = platform())
      if (auto s = p->set_menu_bar(label, menu); !s) return std::move(call.reply).fail(s.error());
    auto& slot = window_menus_[label];
    // A window without a menu of its own was showing the application's.
    auto previous = std::exchange(slot, menu);
    reply_value(call, rid_and_id(call, previous ? previous : app_menu_));
  }

  void other_platform_role(shell::Invocation& call) {
    if (item_arg(call, MenuKind::Submenu)) reply_null(call);
  }

  void text(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    if (item->item_kind() == MenuKind::Menu) return std::move(call.reply).fail(lacks(*item, "text"));
    reply_value(call, json::string(item->text()));
  }

  void set_text(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    auto text = arg<std::string>(call, "text");
    if (failed(call, text)) return;
    if (item->item_kind() == MenuKind::Menu) return std::move(call.reply).fail(lacks(*item, "text"));
    if (auto s = check_menu_text(*text); !s) return std::move(call.reply).fail(s.error());
    item->set_text(std::move(*text));
    reply_null(call);
  }

  void is_enabled(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    if (item->item_kind() == MenuKind::Menu) return std::move(call.reply).fail(lacks(*item, "enabled state"));
    reply_value(call, item->enabled());
  }

  void set_enabled(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    auto enabled = arg<bool>(call, "enabled");
    if (failed(call, enabled)) return;
    if (item->item_kind() == MenuKind::Menu) return std::move(call.reply).fail(lacks(*item, "enabled state"));
    item->set_enabled(*enabled);
    reply_null(call);
  }

  void set_accelerator(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    auto text = arg<std::optional<std::string>>(call, "accelerator");
    if (failed(call, text)) return;
    const MenuKind k = item->item_kind();
    if (k != MenuKind::MenuItem && k != MenuKind::Check && k != MenuKind::Icon)
      return std::move(call.reply).fail(lacks(*item, "accelerator"));
    std::optional<Accelerator> accelerator;
    if (*text) {
      auto parsed = parse_accelerator(**text);
      if (!parsed) return std::move(call.reply).fail(parsed.error());
      accelerator = std::move(parsed).value();
    }
    item->set_accelerator(std::move(accelerator));
    reply_null(call);
  }

  void is_checked(shell::Invocation& call) {
    if (auto item = item_arg(call, MenuKind::Check)) reply_value(call, item->checked());
  }

  void set_checked(shell::Invocation& call) {
    auto item = item_arg(call, MenuKind::Check);
    if (!item) return;
    auto checked = arg<bool>(call, "checked");
    if (failed(call, checked)) return;
    item->set_checked(*checked);
    reply_null(call);
  }

  void set_icon(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    auto rid = arg<std::optional<ResourceId>>(call, "icon");
    if (failed(call, rid)) return;
    if (item->item_kind() != MenuKind::Icon && item->item_kind() != MenuKind::Submenu)
      return std::move(call.reply).fail(lacks(*item, "icon"));
    std::shared_ptr<const Image> icon;
    if (*rid) {
      auto found = image(**rid);
      if (!found) return std::move(call.reply).fail(found.error());
      icon = std::move(found).value();
    }
    item->set_icon(std::move(icon));
    reply_null(call);
  }

  shell::Application* app_ = nullptr;
  std::shared_ptr<ResourceTable> table_;
  std::shared_ptr<PlatformRelay> relay_;
  std::shared_ptr<bridge::ChannelDataQueue> queue_;
  std::uint64_t generated_ids_ = 0;
  std::shared_ptr<MenuItem> app_menu_;
  std::map<std::string, std::shared_ptr<MenuItem>, std::less<>> window_menus_;
};

}  // namespace

std::unique_ptr<shell::Extension> make_menu_module(std::shared_ptr<ResourceTable> table,
                                                   std::shared_ptr<bridge::ChannelDataQueue> queue) {
  return std::make_unique<MenuModule>(std::move(table), std::move(queue));
}

}  // namespace velomarch::modules
