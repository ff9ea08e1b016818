#pragma once
// The portable menu model: menus, submenus and their items, kept in the resource table and shown
// by the platform. One class for every kind, so an item can sit in several menus at once and a
// command can check the kind the page names against the one it has.
//
// Event-loop thread only: the commands change items and the platform reads them there. Every
// change is reported to the item's observer, which keeps the native menus in step.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/result.hpp"
#include "core/thread_affinity.hpp"
#include "modules/image.hpp"
#include "modules/menu_accelerator.hpp"
#include "modules/menu_kind.hpp"
#include "modules/menu_predefined.hpp"
#include "modules/resource_table.hpp"

namespace velomarch::modules {

// A page decides what its menus hold, so they stay small and shallow whatever it sends: showing,
// searching and (on Windows) making native handles for a menu all cost what it holds expanded.
// Levels of items below a menu; as deep as one description may nest.
inline constexpr std::size_t kMaxMenuDepth = 32;
// Items below a menu with every submenu expanded, counting each place an item sits.
inline constexpr std::uint64_t kMaxMenuExpandedItems = 4096;

// What an About item shows.
struct AboutRecord {
  std::optional<std::string> name, version, short_version, copyright, license, website, website_label, comments,
      credits;
  std::vector<std::string> authors;
  std::shared_ptr<const Image> icon;
};

class MenuItem;

// Told of every change: an item's own state, or the list of a menu's items.
class MenuObserver {
 public:
  virtual ~MenuObserver() = default;
  VELOMARCH_LOOP_THREAD virtual void menu_changed(const MenuItem& item) = 0;
};

// Runs when the user activates the item, with the item's id.
using ActivationHandler = std::function<void(const std::string& id)>;

class MenuItem final : public Resource {
 public:
  static constexpr std::string_view kKind = "menu item";

  struct Init {
    MenuKind kind = MenuKind::MenuItem;
    std::string id;
    std::string text;
    bool enabled = true;
    bool checked = false;
    std::optional<Accelerator> accelerator;
    std::shared_ptr<const Image> icon;
    Predefined predefined = Predefined::Separator;
    std::optional<AboutRecord> about;
    ActivationHandler handler;
    std::shared_ptr<MenuObserver> observer;
  };

  explicit MenuItem(Init init);
  ~MenuItem() override;
  MenuItem(const MenuItem&) = delete;
  MenuItem& operator=(const MenuItem&) = delete;

  std::string_view kind() const override { return kKind; }
  std::uint64_t cost_bytes() const override { return Resource::cost_bytes() + id_.size() + text_.size(); }
  MenuKind item_kind() const { return kind_; }
  const std::string& id() const { return id_; }
  const std::string& text() const { return text_; }
  bool enabled() const { return enabled_; }
  bool checked() const { return checked_; }
  const std::optional<Accelerator>& accelerator() const { return accelerator_; }
  const std::shared_ptr<const Image>& icon() const { return icon_; }
  Predefined predefined() const { return predefined_; }
  const std::optional<AboutRecord>& about() const { return about_; }
  const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
  bool holds_items() const { return menu_kind_has(kind_, MenuPart::Items); }

  VELOMARCH_LOOP_THREAD void set_text(std::string text);
  VELOMARCH_LOOP_THREAD void set_enabled(bool enabled);
  VELOMARCH_LOOP_THREAD void set_checked(bool checked);
  VELOMARCH_LOOP_THREAD void set_accelerator(std::optional<Accelerator> accelerator);
  VELOMARCH_LOOP_THREAD void set_icon(std::shared_ptr<const Image> icon);

  // All or nothing: fails, changing nothing, when this item holds no items, the position is past
  // the end, an item is a Menu (only submenus nest), the insertion would make a menu contain
  // itself, or it would make this menu or any menu holding it deeper than kMaxMenuDepth or larger
  // than kMaxMenuExpandedItems.
  VELOMARCH_LOOP_THREAD Status insert(std::size_t position, const std::vector<std::shared_ptr<MenuItem>>& items);
  VELOMARCH_LOOP_THREAD Status append(const std::vector<std::shared_ptr<MenuItem>>& items) {
    return insert(items_.size(), items);
  }
  // The first place `item` sits in this menu; fails when it is not there.
  VELOMARCH_LOOP_THREAD Status remove(const MenuItem& item);
  // The item that sat at `position`, or null when there is none.
  VELOMARCH_LOOP_THREAD std::shared_ptr<MenuItem> remove_at(std::size_t position);

  // The first item with this id, depth first through submenus; each submenu is searched once.
  std::shared_ptr<MenuItem> find(std::string_view id) const;
  // True when `other` is this item or sits somewhere below it; walks up from `other`.
  bool contains(const MenuItem& other) const;
  // Levels of items below this item (0 for one that holds nothing) and the items below it with
  // every submenu expanded; kept as items are inserted and removed.
  std::size_t depth() const { return depth_; }
  std::uint64_t expanded_items() const { return expanded_; }

  // The user chose the item: a check item turns over, then the handler hears of it.
  VELOMARCH_LOOP_THREAD void activate();

  // The rid under which the page last saw this item; see MenuResources.
  ResourceId rid() const { return rid_; }
  void set_rid(ResourceId rid) { rid_ = rid; }

 private:
  void changed() const;
  // Recomputes depth and size of this item and of every menu that holds it.
  void update_holders();
  static std::vector<MenuItem*> upward(MenuItem* start);
  std::shared_ptr<MenuItem> find_below(std::string_view id, std::unordered_set<const MenuItem*>& searched) const;

  MenuKind kind_;
  std::string id_;
  std::string text_;
  bool enabled_;
  bool checked_;
  std::optional<Accelerator> accelerator_;
  std::shared_ptr<const Image> icon_;
  Predefined predefined_;
  std::optional<AboutRecord> about_;
  ActivationHandler handler_;
  std::shared_ptr<MenuObserver> observer_;
  std::vector<std::shared_ptr<MenuItem>> items_;
  // The menus this item sits in, once per place; they hold it, so they are alive while listed.
  std::vector<MenuItem*> holders_;
  std::size_t depth_ = 0;
  std::uint64_t expanded_ = 0;
  ResourceId rid_ = 0;
  LoopThreadId thread_;  // made by a command on the event-loop thread
};

}  // namespace velomarch::modules
