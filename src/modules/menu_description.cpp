/*
 * Reads a page's JSON description of a menu item into an ItemDescription tree, checking sizes,
 * depth and kinds as it goes. read_item_description starts a per-call Budget and calls
 * read_description. That reads the common members through `member` and recurses into `items` via
 * read_child, which counts each child, turns [rid, kind] arrays into references and infers a
 * missing kind. Errors carry the member name and child index down the path. The converters for
 * kinds and item references are defined here too.
 */
#include "modules/menu_description.hpp"

#include <type_traits>

#include "bridge/channel.hpp"
#include "core/text_concat.hpp"

namespace velomarch::modules {
namespace {

// A bounded text; `shown` ones may hold no control character either.
struct TextArg {
  // Without `shown`, such as for ids and About fields, only the length is checked. Shown text also
  // goes through check_menu_text, which refuses control characters.
  bool shown = false;
  Result<std::string> operator()(const json::value& v) const {
    if (!v.is_string()) return Error{invalid_type(v, "a string")};
    const std::string_view text = v.get_string();
    if (shown) {
      if (auto s = check_menu_text(text); !s) return Error{s.error()};
    } else if (text.size() > kMaxMenuTextBytes) {
      return Error{concat({"longer than ", std::to_string(kMaxMenuTextBytes), " bytes"})};
    }
    return std::string(text);
  }
};

std::string in_member(std::string_view member, std::string_view reason) { return concat({"`", member, "`: ", reason}); }

// The member's value converted, nullopt when absent or null.
template <class T, class Converter = std::conditional_t<std::is_same_v<T, std::string>, TextArg, ArgConverter<T>>>
Result<std::optional<T>> member(const json::object& o, std::string_view key, Converter convert = {}) {
  // An absent member and an explicit null both give an empty optional. A value that fails
  // conversion is reported prefixed with the member name in backticks.
  const json::value* v = o.if_contains(key);
  if (!v || v->is_null()) return std::optional<T>{};
  auto r = convert(*v);
  if (!r) return Error{in_member(key, r.error())};
  return std::optional<T>(std::move(*r));
}

struct AcceleratorArg {
  Result<Accelerator> operator()(const json::value& v) const {
    if (!v.is_string()) return Error{invalid_type(v, "a string")};
    auto parsed = parse_accelerator(std::string_view(v.get_string()));
    if (!parsed) return Error{parsed.error()};
    return std::move(parsed).value();
  }
};

struct HandlerArg {
  Result<wire::CallbackId> operator()(const json::value& v) const { return bridge::ChannelArg{}(v); }
};

// Returns the error from the enclosing function, so it may be used only in functions returning a
// Result. The do-while makes it a single statement.
#define VM_TAKE(target, expr)                \
  do {                                       \
    auto taken = (expr);                     \
    if (!taken) return Error{taken.error()}; \
    target = std::move(*taken);              \
  } while (0)

Result<AboutDescription> read_about(const json::value& v) {
  AboutDescription about;
  // A null value gives an empty record, which is what an About item named only by its string gets.
  if (v.is_null()) return about;
  if (!v.is_object()) return Error{invalid_type(v, "an about record")};
  const json::object& o = v.get_object();
  AboutRecord& r = about.record;
  VM_TAKE(r.name, member<std::string>(o, "name"));
  VM_TAKE(r.version, member<std::string>(o, "version"));
  VM_TAKE(r.short_version, member<std::string>(o, "shortVersion"));
  std::optional<std::vector<std::string>> authors;
  VM_TAKE(authors, member<std::vector<std::string>>(o, "authors"));
  if (authors) {
    // The number of authors is capped by the per-call item limit and each author's length by the
    // text limit.
    if (authors->size() > kMaxMenuItemsPerCall) return Error{in_member("authors", "too many authors")};
    for (const auto& author : *authors)
      if (author.size() > kMaxMenuTextBytes)
        return Error{in_member("authors", concat({"longer than ", std::to_string(kMaxMenuTextBytes), " bytes"}))};
    r.authors = std::move(*authors);
  }
  VM_TAKE(r.comments, member<std::string>(o, "comments"));
  VM_TAKE(r.copyright, member<std::string>(o, "copyright"));
  VM_TAKE(r.license, member<std::string>(o, "license"));
  VM_TAKE(r.website, member<std::string>(o, "website"));
  VM_TAKE(r.website_label, member<std::string>(o, "websiteLabel"));
  VM_TAKE(r.credits, member<std::string>(o, "credits"));
  VM_TAKE(about.icon, member<ResourceId>(o, "icon"));
  return about;
}

// `item` of a Predefined entry: its name, or an object naming it with its value ({"About": {...}}).
Result<ItemDescription> read_predefined(const json::value& v, ItemDescription d) {
  std::string_view name;
  const json::value* value = nullptr;
  if (v.is_string()) {
    name = v.get_string();
  } else if (v.is_object() && v.get_object().size() == 1) {
    const auto& entry = *v.get_object().begin();
    name = entry.key();
    value = &entry.value();
  } else {
    return Error{in_member("item", invalid_type(v, "a predefined item name"))};
  }
  auto predefined = predefined_from_name(name);
  if (!predefined) return Error{in_member("item", concat({"unknown predefined item `", name, "`"}))};
  d.predefined = *predefined;
  // Only About reads the value. For any other name the object's value is ignored.
  if (*predefined == Predefined::About) {
    auto about = read_about(value ? *value : json::value(nullptr));
    if (!about) return Error{in_member("item", about.error())};
    d.about = std::move(*about);
  }
  return d;
}

// The kind of a child description, which the page API sends without one: named by `kind`, or
// told by the members it has.
Result<MenuKind> child_kind(const json::object& o) {
  // An explicit kind wins. Otherwise the first member found in this order decides, so a child with
  // both `items` and `checked` is read as a Submenu.
  if (const json::value* k = o.if_contains("kind")) {
    auto kind = MenuKindArg{}(*k);
    if (!kind) return Error{in_member("kind", kind.error())};
    return *kind;
  }
  if (o.contains("item")) return MenuKind::Predefined;
  if (o.contains("items")) return MenuKind::Submenu;
  if (o.contains("checked")) return MenuKind::Check;
  if (o.contains("icon")) return MenuKind::Icon;
  return MenuKind::MenuItem;
}

// Items described or referenced so far in one call.
struct Budget {
  std::size_t items = 0;
  // Counts before comparing: with a limit of N, the (N+1)-th take fails.
  Status take() {
    if (++items > kMaxMenuItemsPerCall)
      return Error{concat({"a call may describe at most ", std::to_string(kMaxMenuItemsPerCall), " menu items"})};
    return {};
  }
};

Result<ItemDescription> read_description(const json::value& v, MenuKind kind, std::size_t depth, Budget& budget);

Result<ItemDescription> read_child(const json::value& v, std::size_t depth, Budget& budget) {
  // Taken before the child is read, so references count against the limit too.
  if (auto s = budget.take(); !s) return Error{s.error()};
  if (v.is_array()) {
    auto reference = ItemReferenceArg{}(v);
    if (!reference) return Error{reference.error()};
    ItemDescription d;
    d.reference = *reference;
    d.kind = reference->kind;
    return d;
  }
  if (!v.is_object()) return Error{invalid_type(v, "a menu item reference or description")};
  auto kind = child_kind(v.get_object());
  if (!kind) return Error{kind.error()};
  // Only the root may be a Menu, and its kind is chosen by the caller of read_item_description.
  if (*kind == MenuKind::Menu) return Error{"a Menu cannot be an item of another menu"};
  return read_description(v, *kind, depth + 1, budget);
}

Result<ItemDescription> read_description(const json::value& v, MenuKind kind, std::size_t depth, Budget& budget) {
  // The root is depth 0 and each child adds one, so children may sit kMaxMenuDepth levels below
  // the root.
  if (depth > kMaxMenuDepth) return Error{"menu items nest too deeply"};
  ItemDescription d;
  d.kind = kind;
  // Null gives an item of this kind with every member unset, except Predefined, which must name
  // its item.
  if (v.is_null()) {
    if (kind == MenuKind::Predefined) return Error{in_member("item", "a Predefined item needs one")};
    return d;
  }
  if (!v.is_object()) return Error{invalid_type(v, "a menu item description")};
  const json::object& o = v.get_object();
  VM_TAKE(d.id, member<std::string>(o, "id"));
  VM_TAKE(d.text, member<std::string>(o, "text", TextArg{true}));
  VM_TAKE(d.enabled, member<bool>(o, "enabled"));
  VM_TAKE(d.checked, member<bool>(o, "checked"));
  VM_TAKE(d.accelerator, member<Accelerator>(o, "accelerator", AcceleratorArg{}));
  VM_TAKE(d.icon, member<ResourceId>(o, "icon"));
  VM_TAKE(d.handler, member<wire::CallbackId>(o, "handler", HandlerArg{}));
  if (const json::value* items = o.if_contains("items"); items && !items->is_null()) {
    if (!items->is_array()) return Error{in_member("items", invalid_type(*items, "a sequence"))};
    for (std::size_t i = 0; i < items->get_array().size(); ++i) {
      auto child = read_child(items->get_array()[i], depth, budget);
      // Errors nest along the path, e.g. "`items`: item 2: `items`: item 0: ...", so the page can
      // locate a failing descendant.
      if (!child) return Error{in_member("items", concat({"item ", std::to_string(i), ": ", child.error()}))};
      d.items.push_back(std::move(*child));
    }
  }
  // `item` is read after the common members and children. read_predefined takes the description by
  // value and returns it with the predefined fields added.
  if (kind == MenuKind::Predefined) {
    const json::value* item = o.if_contains("item");
    if (!item || item->is_null()) return Error{in_member("item", "a Predefined item needs one")};
    return read_predefined(*item, std::move(d));
  }
  return d;
}

#undef VM_TAKE

}  // namespace

Result<ItemDescription> read_item_description(const json::value& v, MenuKind kind) {
  Budget budget;
  (void)budget.take();
  return read_description(v, kind, 0, budget);
}

Status check_menu_text(std::string_view text) {
  if (text.size() > kMaxMenuTextBytes)
    return Error{concat({"menu item text is longer than ", std::to_string(kMaxMenuTextBytes), " bytes"})};
  // Refuses bytes below 0x20, DEL, and the UTF-8 forms of U+0080 to U+009F (0xC2 followed by a
  // byte up to 0x9F). Other multibyte characters pass.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
    if (c < 0x20 || c == 0x7F || c1) return Error{"menu item text holds a control character"};
  }
  return {};
}

Result<MenuKind> MenuKindArg::operator()(const json::value& v) const {
  if (!v.is_string()) return Error{invalid_type(v, "a menu item kind")};
  const std::string_view name = v.get_string();
  if (auto kind = menu_kind_from_name(name)) return *kind;
  return Error{concat(
      {"unknown variant `", name, "`, expected one of `Menu`, `MenuItem`, `Predefined`, `Submenu`, `Check`, `Icon`"})};
}

Result<ItemReference> ItemReferenceArg::operator()(const json::value& v) const {
  if (!v.is_array()) return Error{invalid_type(v, "a menu item reference [rid, kind]")};
  // The length is checked first and reported as found. The rid is converted before the kind, so
  // when both are wrong, the rid's error is reported.
  if (v.get_array().size() != 2)
    return Error{concat(
        {"invalid length ", std::to_string(v.get_array().size()), ", expected a menu item reference [rid, kind]"})};
  auto rid = ArgConverter<ResourceId>{}(v.get_array()[0]);
  if (!rid) return Error{rid.error()};
  auto kind = MenuKindArg{}(v.get_array()[1]);
  if (!kind) return Error{kind.error()};
  return ItemReference{*rid, *kind};
}

Result<std::vector<ItemReference>> ItemReferencesArg::operator()(const json::value& v) const {
  if (!v.is_array()) return Error{invalid_type(v, "a sequence")};
  // An over-long list fails before any entry is converted.
  if (v.get_array().size() > kMaxMenuItemsPerCall)
    return Error{concat({"a call may add at most ", std::to_string(kMaxMenuItemsPerCall), " menu items"})};
  std::vector<ItemReference> out;
  for (const auto& item : v.get_array()) {
    auto r = ItemReferenceArg{}(item);
    if (!r) return Error{r.error()};
    out.push_back(*r);
  }
  return out;
}

}  // namespace velomarch::modules
