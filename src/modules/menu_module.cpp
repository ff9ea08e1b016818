/*
 * Serves the page's "menu" commands against MenuItem objects kept in the resource table. add wraps
 * each command so it refuses before set_up and asserts the loop thread. A handler reads its
 * arguments in order, resolves items through MenuResources, checks that the item's kind has the
 * part it touches, then changes or reads the item and answers through call.reply. Model changes
 * reach the installed platform through PlatformRelay, the observer handed to built items. The
 * module also remembers the application menu and each window's own menu, which decide the bar a
 * window shows.
 */
#include "modules/menu_module.hpp"

#include <map>

#include "bridge/channel.hpp"
#include "bridge/channel_data_queue.hpp"
#include "core/text_concat.hpp"
#include "modules/menu_builder.hpp"
#include "modules/menu_default.hpp"
#include "modules/menu_description.hpp"
#include "modules/menu_item.hpp"
#include "modules/menu_kind.hpp"
#include "modules/menu_platform.hpp"
#include "modules/menu_position.hpp"
#include "modules/menu_resources.hpp"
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
    // The platform is looked up on every change, so one installed after an item was built still
    // hears of it. When none is installed, the change is dropped.
    if (auto platform = app_.state().get<MenuPlatform>()) platform->menu_changed(item);
  }

 private:
  shell::Application& app_;
};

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
    // Both commands only check that the rid names a Submenu, then answer null.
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
  // Until this runs, app_ is null and every command is refused in add.
  Status set_up(shell::Application& app, const json::value&) override {
    app_ = &app;
    relay_ = std::make_shared<PlatformRelay>(app);
    return {};
  }

 private:
  using Member = void (MenuModule::*)(shell::Invocation&);

  void add(std::string name, Member member) {
    add_command(std::move(name), [this, member](shell::Invocation&& call) {
      // The wrapper answers the refusal itself, so members run only with app_ set.
      if (!app_) return std::move(call.reply).fail("the menu module is not set up");
      VELOMARCH_ASSERT_LOOP_THREAD(app_->loop());
      (this->*member)(call);
    });
  }

  // ---- lookups

  MenuResources resources() const { return MenuResources{*table_}; }
  MenuBuilder builder() { return MenuBuilder{resources(), relay_, queue_, generated_ids_}; }

  // The item named by the call's `rid` (and `kind`, unless `kind` is given here); null once the
  // failure has been answered.
  std::shared_ptr<MenuItem> item_arg(shell::Invocation& call, std::optional<MenuKind> kind = std::nullopt) {
    // rid is read before kind. A `kind` given by the caller replaces the page's own kind argument,
    // so that argument is never read.
    auto rid = arg<ResourceId>(call, "rid");
    if (failed(call, rid)) return nullptr;
    if (!kind) {
      auto named = arg<MenuKind>(call, "kind", MenuKindArg{});
      if (failed(call, named)) return nullptr;
      kind = *named;
    }
    // The lookup gets the kind as well, and its failure text goes back unchanged.
    auto item = resources().find(*rid, kind);
    if (!item) {
      std::move(call.reply).fail(item.error());
      return nullptr;
    }
    return std::move(item).value();
  }

  // True once the call has been refused because the item's kind has no `part`.
  static bool refused_without(shell::Invocation& call, const MenuItem& item, MenuPart part) {
    if (menu_kind_has(item.item_kind(), part)) return false;
    std::move(call.reply).fail(menu_kind_lacks(item.item_kind(), part));
    return true;
  }

  std::shared_ptr<MenuItem> container_arg(shell::Invocation& call) {
    auto item = item_arg(call);
    // Only kinds whose row has the items column, Menu and Submenu in the table, get past this
    // check.
    if (item && refused_without(call, *item, MenuPart::Items)) return nullptr;
    return item;
  }

  // The window a call names by `window`, or the caller's; fails with "window not found".
  Result<std::shared_ptr<shell::Window>> window_arg(shell::Invocation& call, std::string& label) {
    // A missing or null `window` falls back to the calling window's label. `label` is filled in
    // even when the lookup then fails.
    auto named = arg<std::optional<std::string>>(call, "window");
    if (!named) return Error{named.error()};
    label = named->value_or(call.window_label);
    auto window = app_->windows().find(label);
    if (!window) return Error{"window not found"};
    return window;
  }

  std::shared_ptr<MenuPlatform> platform() const { return app_->state().get<MenuPlatform>(); }

  // ---- commands

  void create(shell::Invocation& call) {
    // The arguments are read as kind, options, handler, and the first failure answers the call.
    // Missing options read as null, which describes an item with every default.
    auto kind = arg<MenuKind>(call, "kind", MenuKindArg{});
    if (failed(call, kind)) return;
    auto options = arg<std::optional<json::value>>(call, "options");
    if (failed(call, options)) return;
    auto handler = arg<wire::CallbackId>(call, "handler", bridge::ChannelArg{});
    if (failed(call, handler)) return;
    auto description = read_item_description(options->value_or(nullptr), *kind);
    // The description's bare reason is wrapped here in the command's "invalid args" text.
    if (!description)
      return std::move(call.reply)
          .fail(concat({"invalid args `options` for command `", call.command, "`: ", description.error()}));
    auto make = builder();
    // The channel handler built from `handler` is handed to the build as the `handler` of the
    // "new" call.
    auto item = make.build(call, *description, make.channel_handler(call, *handler));
    if (!item) return std::move(call.reply).fail(item.error());
    reply_value(call, resources().rid_and_id(call, item.value()));
  }

  void create_default(shell::Invocation& call) {
    // Built from the application context's default description, with an empty handler.
    auto item = builder().build(call, default_menu_description(app_->context()), {});
    if (!item) return std::move(call.reply).fail(item.error());
    reply_value(call, resources().rid_and_id(call, item.value()));
  }

  enum class Where { End, Start, At };

  void add_items(shell::Invocation& call, Where where) {
    auto container = container_arg(call);
    if (!container) return;
    auto references = arg<std::vector<ItemReference>>(call, "items", ItemReferencesArg{});
    if (failed(call, references)) return;
    // For a container of 3 items, append uses position 3 and prepend uses 0. insert with position
    // 5 gets as far as MenuItem::insert, which refuses it as out of range.
    std::size_t position = where == Where::Start ? 0 : container->items().size();
    if (where == Where::At) {
      auto at = arg<std::size_t>(call, "position");
      if (failed(call, at)) return;
      position = *at;
    }
    // Every reference is resolved before the insert, so a bad one fails before any menu changes.
    auto items = resources().find_all(*references);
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
    auto item = resources().find(reference->rid, reference->kind);
    if (!item) return std::move(call.reply).fail(item.error());
    // Only the first place the item sits in the container is removed.
    reply_status(call, container->remove(*item.value()));
  }

  void remove_at(shell::Invocation& call) {
    auto container = container_arg(call);
    if (!container) return;
    auto position = arg<std::size_t>(call, "position");
    if (failed(call, position)) return;
    auto removed = container->remove_at(*position);
    // Answers null when the position was out of range.
    reply_value(call, removed ? resources().describe(call, removed) : json::value(nullptr));
  }

  void items(shell::Invocation& call) {
    auto container = container_arg(call);
    if (!container) return;
    json::array out;
    auto view = resources();
    // Only direct children are listed, in order, and a submenu's own items are not expanded.
    for (const auto& item : container->items()) out.push_back(view.describe(call, item));
    reply_value(call, out);
  }

  void get(shell::Invocation& call) {
    auto container = container_arg(call);
    if (!container) return;
    auto id = arg<std::string>(call, "id");
    if (failed(call, id)) return;
    // The search is depth first through submenus, with null when no item has the id.
    auto found = container->find(*id);
    reply_value(call, found ? resources().describe(call, found) : json::value(nullptr));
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
      // Logical coordinates are multiplied by the window's scale factor, while physical ones are
      // taken as they are. Logical (10, 20) at scale 1.5 becomes 15 and 30 before to_pixels. With
      // no `at`, `physical` stays empty.
      const double scale = (*at)->logical ? window.value()->scale_factor() : 1.0;
      physical = shell::PhysicalPosition{to_pixels((*at)->x * scale), to_pixels((*at)->y * scale)};
    }
    auto p = platform();
    // With no platform installed, the call answers null and shows nothing.
    if (!p) return reply_null(call);  // nowhere to show it
    reply_status(call, p->popup(label, menu, physical));
  }

  void set_as_app_menu(shell::Invocation& call) {
    auto menu = item_arg(call, MenuKind::Menu);
    if (!menu) return;
    // The reply names the menu that was the application menu before this call.
    auto previous = std::exchange(app_menu_, menu);
    // The application menu is the bar of every window without one of its own.
    if (auto p = platform())
      for (const auto& window : app_->windows().all())
        if (!window_menus_.count(window->label())) (void)p->set_menu_bar(window->label(), menu);
    reply_value(call, resources().rid_and_id(call, previous));
  }

  void set_as_window_menu(shell::Invocation& call) {
    auto menu = item_arg(call, MenuKind::Menu);
    if (!menu) return;
    std::string label;
    auto window = window_arg(call, label);
    if (!window) return std::move(call.reply).fail(window.error());
    // A platform failure answers the call before window_menus_ changes, so the window's recorded
    // menu stays as it was.
    if (auto p = platform())
      if (auto s = p->set_menu_bar(label, menu); !s) return std::move(call.reply).fail(s.error());
    auto& slot = window_menus_[label];
    // A window without a menu of its own was showing the application's.
    auto previous = std::exchange(slot, menu);
    // When the window had no menu of its own, the reply names the application menu it was showing.
    reply_value(call, resources().rid_and_id(call, previous ? previous : app_menu_));
  }

  void other_platform_role(shell::Invocation& call) {
    if (item_arg(call, MenuKind::Submenu)) reply_null(call);
  }

  void text(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    if (refused_without(call, *item, MenuPart::Text)) return;
    reply_value(call, json::string(item->text()));
  }

  void set_text(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    auto text = arg<std::string>(call, "text");
    if (failed(call, text)) return;
    // The `text` argument is read before the kind check, so a bad argument is reported ahead of
    // the kind refusal. The text limits are checked last.
    if (refused_without(call, *item, MenuPart::Text)) return;
    if (auto s = check_menu_text(*text); !s) return std::move(call.reply).fail(s.error());
    item->set_text(std::move(*text));
    reply_null(call);
  }

  void is_enabled(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    if (refused_without(call, *item, MenuPart::EnabledState)) return;
    reply_value(call, item->enabled());
  }

  void set_enabled(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    auto enabled = arg<bool>(call, "enabled");
    if (failed(call, enabled)) return;
    if (refused_without(call, *item, MenuPart::EnabledState)) return;
    item->set_enabled(*enabled);
    reply_null(call);
  }

  void set_accelerator(shell::Invocation& call) {
    auto item = item_arg(call);
    if (!item) return;
    auto text = arg<std::optional<std::string>>(call, "accelerator");
    if (failed(call, text)) return;
    if (refused_without(call, *item, MenuPart::Accelerator)) return;
    std::optional<Accelerator> accelerator;
    // A null accelerator clears the item's accelerator. A text is parsed, and a parse failure
    // answers with its own reason.
    if (*text) {
      auto parsed = parse_accelerator(**text);
      if (!parsed) return std::move(call.reply).fail(parsed.error());
      accelerator = std::move(parsed).value();
    }
    item->set_accelerator(std::move(accelerator));
    reply_null(call);
  }

  void is_checked(shell::Invocation& call) {
    // Fixing the kind to Check makes the lookup refuse every other kind.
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
    if (refused_without(call, *item, MenuPart::Icon)) return;
    std::shared_ptr<const Image> icon;
    // A null icon clears the item's icon. A rid must name an image in the table.
    if (*rid) {
      auto found = resources().image(**rid);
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
  // The module's counter, handed to every builder.
  std::uint64_t generated_ids_ = 0;
  std::shared_ptr<MenuItem> app_menu_;
  // Keyed by window label. std::less<> lets lookups take a label without building a std::string.
  std::map<std::string, std::shared_ptr<MenuItem>, std::less<>> window_menus_;
};

}  // namespace

// The table and queue are shared with the module for its whole life.
std::unique_ptr<shell::Extension> make_menu_module(std::shared_ptr<ResourceTable> table,
                                                   std::shared_ptr<bridge::ChannelDataQueue> queue) {
  return std::make_unique<MenuModule>(std::move(table), std::move(queue));
}

}  // namespace velomarch::modules
