// The menu module's commands through the real bridge: sequences of calls and their exact replies or
// errors, the platform told of every menu bar, pop-up and change, and an activation reaching the
// page on the item's channel.
#include <gtest/gtest.h>

#include <map>

#include "bridge_test_app.hpp"
#include "core/text_concat.hpp"
#include "modules/image.hpp"
#include "modules/menu_item.hpp"
#include "modules/menu_platform.hpp"
#include "modules/resource_table.hpp"
#include "window_fakes.hpp"

namespace velomarch::modules {
namespace {
using testing::body_text;
using testing::header_of;

std::shared_ptr<testing::FakeWindow> window_at_scale(std::string label, double scale) {
  auto window = std::make_shared<testing::FakeWindow>(std::move(label));
  window->scale = scale;
  return window;
}

struct RecordingPlatform final : MenuPlatform {
  Status set_menu_bar(const std::string& window, std::shared_ptr<MenuItem> menu) override {
    bars[window] = menu;
    return {};
  }
  Status popup(const std::string& window, std::shared_ptr<MenuItem> menu,
               std::optional<shell::PhysicalPosition> at) override {
    popups.push_back({window, menu, at});
    return {};
  }
  void menu_changed(const MenuItem& item) override { changed.push_back(item.id()); }

  struct Popup {
    std::string window;
    std::shared_ptr<MenuItem> menu;
    std::optional<shell::PhysicalPosition> at;
  };
  std::map<std::string, std::shared_ptr<MenuItem>> bars;
  std::vector<Popup> popups;
  std::vector<std::string> changed;
};

struct Step {
  std::string_view command;
  std::string_view args;
  std::string_view expected;  // the reply's JSON, or "error: " and the failure text
};

class MenuCommands : public ::testing::Test {
 protected:
  MenuCommands() {
    t.app->windows().add(window_at_scale("main", 1.5));
    t.app->windows().add(window_at_scale("second", 1.0));
    t.app->state().manage(std::static_pointer_cast<MenuPlatform>(platform));
  }

  std::string call(std::string_view command, std::string_view args) {
    auto answer = t.call(t.ipc_request("plugin%3Amenu%7C" + std::string(command), std::string(args)));
    const std::string body = body_text(answer);
    return header_of(answer, "Shell-Response") == "ok" ? body : "error: " + std::string(json::parse(body).as_string());
  }

  void run(const std::vector<Step>& steps) {
    for (const Step& s : steps) EXPECT_EQ(call(s.command, s.args), s.expected) << s.command << " " << s.args;
  }

  std::shared_ptr<MenuItem> item(ResourceId rid) { return t.app->services().resources->get<MenuItem>(rid).value(); }

  testing::TestApp t;
  std::shared_ptr<RecordingPlatform> platform = std::make_shared<RecordingPlatform>();
};

TEST_F(MenuCommands, ItemStateReadsBackAsSet) {
  run({
      {"new",
       R"({"kind":"MenuItem","options":{"id":"save","text":"Save","accelerator":"CmdOrCtrl+S"},"handler":"__CHANNEL__:40"})",
       R"([1,"save"])"},
      {"text", R"({"rid":1,"kind":"MenuItem"})", R"("Save")"},
      {"set_text", R"({"rid":1,"kind":"MenuItem","text":"Save As…"})", "null"},
      {"text", R"({"rid":1,"kind":"MenuItem"})", R"("Save As…")"},
      {"is_enabled", R"({"rid":1,"kind":"MenuItem"})", "true"},
      {"set_enabled", R"({"rid":1,"kind":"MenuItem","enabled":false})", "null"},
      {"is_enabled", R"({"rid":1,"kind":"MenuItem"})", "false"},
      {"set_accelerator", R"({"rid":1,"kind":"MenuItem","accelerator":"Alt+F5"})", "null"},
      {"set_accelerator", R"({"rid":1,"kind":"MenuItem","accelerator":null})", "null"},
      {"new", R"({"kind":"Check","options":{"text":"Wrap","checked":true},"handler":"__CHANNEL__:41"})", R"([2,"1"])"},
      {"is_checked", R"({"rid":2})", "true"},
      {"set_checked", R"({"rid":2,"checked":false})", "null"},
      {"is_checked", R"({"rid":2})", "false"},
      {"new", R"({"kind":"Predefined","options":{"item":"Copy"},"handler":"__CHANNEL__:42"})", R"([3,"2"])"},
      {"text", R"({"rid":3,"kind":"Predefined"})", R"("Copy")"},
      {"new",
       R"({"kind":"Predefined","options":{"item":{"About":{"name":"Velo","authors":["A","B"]}}},"handler":"__CHANNEL__:43"})",
       R"([4,"3"])"},
      {"text", R"({"rid":4,"kind":"Predefined"})", R"("About Velo")"},
  });
  EXPECT_EQ(item(1)->accelerator(), std::nullopt);
  ASSERT_TRUE(item(4)->about());
  EXPECT_EQ(item(4)->about()->authors, (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(platform->changed, (std::vector<std::string>{"save", "save", "save", "save", "1"}));
}

TEST_F(MenuCommands, MenusHoldReferencesAndNewDescriptions) {
  run({
      {"new", R"({"kind":"MenuItem","options":{"id":"open","text":"Open"},"handler":"__CHANNEL__:40"})",
       R"([1,"open"])"},
      {"new",
       R"({"kind":"Menu","options":{"id":"bar","items":[[1,"MenuItem"],{"id":"file","text":"File","items":[{"id":"quit","item":"Quit"},{"id":"wrap","checked":true}]}]},"handler":"__CHANNEL__:41"})",
       R"([5,"bar"])"},
      {"items", R"({"rid":5,"kind":"Menu"})", R"([[1,"open","MenuItem"],[4,"file","Submenu"]])"},
      {"items", R"({"rid":4,"kind":"Submenu"})", R"([[2,"quit","Predefined"],[3,"wrap","Check"]])"},
      {"get", R"({"rid":5,"kind":"Menu","id":"wrap"})", R"([3,"wrap","Check"])"},
      {"get", R"({"rid":5,"kind":"Menu","id":"none"})", "null"},
      {"is_checked", R"({"rid":3})", "true"},
      {"prepend", R"({"rid":4,"kind":"Submenu","items":[[1,"MenuItem"]]})", "null"},
      {"insert", R"({"rid":4,"kind":"Submenu","items":[[3,"Check"]],"position":3})", "null"},
      {"items", R"({"rid":4,"kind":"Submenu"})",
       R"([[1,"open","MenuItem"],[2,"quit","Predefined"],[3,"wrap","Check"],[3,"wrap","Check"]])"},
      {"remove", R"({"rid":4,"kind":"Submenu","item":[3,"Check"]})", "null"},
      {"remove_at", R"({"rid":4,"kind":"Submenu","position":0})", R"([1,"open","MenuItem"])"},
      {"remove_at", R"({"rid":4,"kind":"Submenu","position":7})", "null"},
      {"append", R"({"rid":5,"kind":"Menu","items":[[2,"Predefined"]]})", "null"},
      {"items", R"({"rid":5,"kind":"Menu"})",
       R"([[1,"open","MenuItem"],[4,"file","Submenu"],[2,"quit","Predefined"]])"},
  });
}

TEST_F(MenuCommands, FailuresAreClearAndChangeNothing) {
  run({
      {"new", R"({"kind":"Menu","options":{"items":[{"id":"a","text":"A"}]},"handler":"__CHANNEL__:40"})",
       R"([2,"1"])"},
      {"new", R"({"kind":"Submenu","options":{"id":"s","text":"S"},"handler":"__CHANNEL__:41"})", R"([3,"s"])"},
      {"insert", R"({"rid":2,"kind":"Menu","items":[[3,"Submenu"]],"position":2})",
       "error: position 2 is out of range for a menu of 1 items"},
      {"append", R"({"rid":2,"kind":"Menu","items":[[3,"Submenu"],[99,"MenuItem"]]})",
       "error: resource id 99 not found"},
      {"append", R"({"rid":2,"kind":"Menu","items":[[3,"Check"]]})",
       "error: resource id 3 is a menu item of kind Submenu, not Check"},
      {"append", R"({"rid":3,"kind":"Submenu","items":[[3,"Submenu"]]})", "error: a menu cannot contain itself"},
      {"append", R"({"rid":3,"kind":"Submenu","items":[[2,"Menu"]]})",
       "error: a Menu cannot be an item of another menu"},
      {"append", R"({"rid":1,"kind":"MenuItem","items":[[3,"Submenu"]]})", "error: a MenuItem item has no items"},
      {"items", R"({"rid":2,"kind":"Menu"})", R"([[1,"a","MenuItem"]])"},
      {"items", R"({"rid":3,"kind":"Submenu"})", "[]"},
      {"remove", R"({"rid":3,"kind":"Submenu","item":[1,"MenuItem"]})", "error: the item is not in this menu"},
      {"text", R"({"rid":2,"kind":"Menu"})", "error: a Menu item has no text"},
      {"text", R"({"rid":1,"kind":"Nope"})",
       "error: invalid args `kind` for command `text`: unknown variant `Nope`, expected one of `Menu`, `MenuItem`, "
       "`Predefined`, `Submenu`, `Check`, `Icon`"},
      {"text", R"({"kind":"Menu"})",
       "error: invalid args `rid` for command `text`: command text missing required key rid"},
      {"is_checked", R"({"rid":1})", "error: resource id 1 is a menu item of kind MenuItem, not Check"},
      {"set_accelerator", R"({"rid":1,"kind":"MenuItem","accelerator":"Ctrl+Nope"})",
       R"(error: invalid accelerator "Ctrl+Nope": unknown key "Nope")"},
      {"set_accelerator", R"({"rid":3,"kind":"Submenu","accelerator":"Ctrl+A"})",
       "error: a Submenu item has no accelerator"},
      {"set_icon", R"({"rid":1,"kind":"MenuItem","icon":null})", "error: a MenuItem item has no icon"},
      {"set_icon", R"({"rid":3,"kind":"Submenu","icon":2})", "error: resource id 2 is a menu item, not an image"},
      {"new", R"({"kind":"MenuItem","options":{"text":5},"handler":"__CHANNEL__:42"})",
       "error: invalid args `options` for command `new`: `text`: invalid type: integer `5`, expected a string"},
      {"new", R"({"kind":"MenuItem","options":{"accelerator":"Ctrl+"},"handler":"__CHANNEL__:42"})",
       R"(error: invalid args `options` for command `new`: `accelerator`: invalid accelerator "Ctrl+": it has an empty part)"},
      {"new", R"({"kind":"Predefined","options":{"item":"Teleport"},"handler":"__CHANNEL__:42"})",
       "error: invalid args `options` for command `new`: `item`: unknown predefined item `Teleport`"},
      {"new", R"({"kind":"Menu","options":{"items":[{"text":"fine"},[77,"MenuItem"]]},"handler":"__CHANNEL__:42"})",
       "error: resource id 77 not found"},
      {"new", R"({"kind":"MenuItem","options":null,"handler":"nope"})",
       "error: invalid args `handler` for command `new`: invalid channel string"},
      {"get", R"({"rid":1,"kind":"MenuItem","id":"x"})", "error: a MenuItem item has no items"},
  });
  // The refused "new" calls registered nothing: the next item takes the next free id.
  EXPECT_EQ(call("new", R"({"kind":"MenuItem","options":null,"handler":"__CHANNEL__:43"})"), R"([4,"4"])");
}

TEST_F(MenuCommands, BoundsRefuseWithClearTextsAndChangeNothing) {
  auto refs = [](std::size_t n, std::string_view ref) {
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + std::string(ref);
    return out + "]";
  };
  const std::string long_text(1025, 'x');
  const std::string longest(1024, 'x');
  run({
      {"new", R"({"kind":"Submenu","options":{"id":"s","text":"S"},"handler":"__CHANNEL__:40"})", R"([1,"s"])"},
      {"new", R"({"kind":"MenuItem","options":{"id":"a","text":"A"},"handler":"__CHANNEL__:41"})", R"([2,"a"])"},
      {"new", R"({"kind":"MenuItem","options":{"text":"Tab\there"},"handler":"__CHANNEL__:42"})",
       "error: invalid args `options` for command `new`: `text`: menu item text holds a control character"},
      {"new", "{\"kind\":\"MenuItem\",\"options\":{\"text\":\"C1\xC2\x85\"},\"handler\":\"__CHANNEL__:42\"}",
       "error: invalid args `options` for command `new`: `text`: menu item text holds a control character"},
      {"new", R"({"kind":"MenuItem","options":{"text":")" + long_text + R"("},"handler":"__CHANNEL__:42"})",
       "error: invalid args `options` for command `new`: `text`: menu item text is longer than 1024 bytes"},
      {"new", R"({"kind":"MenuItem","options":{"id":")" + long_text + R"("},"handler":"__CHANNEL__:42"})",
       "error: invalid args `options` for command `new`: `id`: longer than 1024 bytes"},
      {"new", R"({"kind":"MenuItem","options":{"accelerator":"Alt+F4"},"handler":"__CHANNEL__:42"})",
       R"(error: invalid args `options` for command `new`: `accelerator`: invalid accelerator "Alt+F4": the system keeps this key combination)"},
      {"new", R"({"kind":"Menu","options":{"items":)" + refs(1024, "{}") + R"(},"handler":"__CHANNEL__:42"})",
       "error: invalid args `options` for command `new`: `items`: item 1023: a call may describe at most 1024 menu "
       "items"},
      {"set_text", R"({"rid":2,"kind":"MenuItem","text":"a\nb"})", "error: menu item text holds a control character"},
      {"set_text", R"({"rid":2,"kind":"MenuItem","text":")" + long_text + R"("})",
       "error: menu item text is longer than 1024 bytes"},
      {"set_text", R"({"rid":2,"kind":"MenuItem","text":")" + longest + R"("})", "null"},
      {"set_accelerator", R"({"rid":2,"kind":"MenuItem","accelerator":"Alt+Space"})",
       R"(error: invalid accelerator "Alt+Space": the system keeps this key combination)"},
      {"append", R"({"rid":1,"kind":"Submenu","items":)" + refs(1025, R"([2,"MenuItem"])") + "}",
       "error: invalid args `items` for command `append`: a call may add at most 1024 menu items"},
      {"append", R"({"rid":1,"kind":"Submenu","items":)" + refs(1000, R"([2,"MenuItem"])") + "}", "null"},
      {"new", R"({"kind":"Menu","options":{"id":"m","items":)" + refs(5, R"([1,"Submenu"])") + R"(},"handler":"__CHANNEL__:43"})",
       "error: a menu cannot hold more than 4096 items with its submenus expanded"},
      {"new", R"({"kind":"Menu","options":{"id":"m","items":)" + refs(4, R"([1,"Submenu"])") + R"(},"handler":"__CHANNEL__:43"})",
       R"([3,"m"])"},
      // Four places of the submenu in "m": 4 x (1 + 1023) fits, 4 x (1 + 1024) does not.
      {"append", R"({"rid":1,"kind":"Submenu","items":)" + refs(23, R"([2,"MenuItem"])") + "}", "null"},
      {"append", R"({"rid":1,"kind":"Submenu","items":[[2,"MenuItem"]]})",
       "error: a menu cannot hold more than 4096 items with its submenus expanded"},
      {"get", R"({"rid":3,"kind":"Menu","id":"nothing"})", "null"},
  });
  EXPECT_EQ(item(1)->items().size(), 1023u);
  EXPECT_EQ(item(3)->expanded_items(), 4096u);
  EXPECT_EQ(item(2)->accelerator(), std::nullopt);
}

TEST_F(MenuCommands, WindowAndApplicationMenusReplyWithTheMenuTheyReplace) {
  run({
      {"new", R"({"kind":"Menu","options":{"id":"one"},"handler":"__CHANNEL__:40"})", R"([1,"one"])"},
      {"new", R"({"kind":"Menu","options":{"id":"two"},"handler":"__CHANNEL__:41"})", R"([2,"two"])"},
      {"set_as_window_menu", R"({"rid":1,"window":null})", "null"},
      {"set_as_window_menu", R"({"rid":2,"window":"main"})", R"([1,"one"])"},
      {"set_as_window_menu", R"({"rid":2,"window":"elsewhere"})", "error: window not found"},
      {"set_as_app_menu", R"({"rid":1})", "null"},
      {"set_as_app_menu", R"({"rid":2})", R"([1,"one"])"},
      {"set_as_app_menu", R"({"rid":99})", "error: resource id 99 not found"},
  });
  EXPECT_EQ(platform->bars["main"], item(2));
  // "second" has no menu of its own, so it shows the application's, which is what it replaces.
  EXPECT_EQ(platform->bars["second"], item(2));
  run({{"set_as_window_menu", R"({"rid":1,"window":"second"})", R"([2,"two"])"}});
  EXPECT_EQ(platform->bars["second"], item(1));
}

TEST_F(MenuCommands, AClosedMenuStillReportedGetsAFreshRid) {
  run({
      {"new", R"({"kind":"Menu","options":{"id":"one"},"handler":"__CHANNEL__:40"})", R"([1,"one"])"},
      {"new", R"({"kind":"Menu","options":{"id":"two"},"handler":"__CHANNEL__:41"})", R"([2,"two"])"},
      {"set_as_app_menu", R"({"rid":1})", "null"},
  });
  EXPECT_EQ(t.call(t.ipc_request("plugin%3Aresources%7Cclose", R"({"rid":1})")).status, 200);
  run({{"set_as_app_menu", R"({"rid":2})", R"([3,"one"])"}});
}

TEST_F(MenuCommands, PopupsGoToTheNamedOrCallingWindowAtPhysicalPixels) {
  run({
      {"new", R"({"kind":"Menu","options":{"items":[{"text":"A"}]},"handler":"__CHANNEL__:40"})", R"([2,"1"])"},
      {"popup", R"({"rid":2,"kind":"Menu","window":null,"at":null})", "null"},
      {"popup", R"({"rid":2,"kind":"Menu","window":"main","at":{"Logical":{"x":10,"y":20.5}}})", "null"},
      {"popup", R"({"rid":2,"kind":"Menu","window":"second","at":{"Physical":{"x":7,"y":9}}})", "null"},
      {"popup", R"({"rid":2,"kind":"Menu","window":"gone","at":null})", "error: window not found"},
      {"popup", R"({"rid":1,"kind":"MenuItem","window":null,"at":null})", "error: a MenuItem item has no items"},
      {"popup", R"({"rid":2,"kind":"Menu","window":null,"at":{"Physical":{"x":"a","y":1}}})",
       R"(error: invalid args `at` for command `popup`: invalid type: string "a", expected f64)"},
  });
  ASSERT_EQ(platform->popups.size(), 3u);
  EXPECT_EQ(platform->popups[0].window, "main");
  EXPECT_FALSE(platform->popups[0].at);
  EXPECT_EQ(platform->popups[1].at->x, 15);
  EXPECT_EQ(platform->popups[1].at->y, 31);  // 30.75 rounded
  EXPECT_EQ(platform->popups[2].window, "second");
  EXPECT_EQ(platform->popups[2].at->x, 7);
}

TEST_F(MenuCommands, ActivationSendsTheItemsIdOnItsChannel) {
  run({
      {"new",
       R"({"kind":"Menu","options":{"items":[{"id":"inline"},{"id":"own","handler":"__CHANNEL__:55"}]},"handler":"__CHANNEL__:40"})",
       R"([3,"1"])"},
      {"new", R"({"kind":"Check","options":{"id":"wrap"},"handler":"__CHANNEL__:41"})", R"([4,"wrap"])"},
  });
  t.webview->clear_evaluated();
  item(1)->activate();
  item(2)->activate();
  item(4)->activate();
  item(1)->activate();
  EXPECT_EQ(t.webview->evaluated(),
            (std::vector<std::string>{
                R"(window.__SHELL_INTERNALS__.runCallback(40, { message: "inline", index: 0 }))",
                R"(window.__SHELL_INTERNALS__.runCallback(55, { message: "own", index: 0 }))",
                R"(window.__SHELL_INTERNALS__.runCallback(41, { message: "wrap", index: 0 }))",
                R"(window.__SHELL_INTERNALS__.runCallback(40, { message: "inline", index: 1 }))",
            }));
  EXPECT_EQ(call("is_checked", R"({"rid":4})"), "true");
}

TEST_F(MenuCommands, IconsComeFromImagesInTheTable) {
  auto table = t.app->services().resources;
  const ResourceId image_rid = table->add(Image::create(std::vector<std::uint8_t>(16, 0xff), 2, 2).value());
  run({
      {"new", R"({"kind":"Icon","options":{"text":"Pic","icon":1},"handler":"__CHANNEL__:40"})", R"([2,"1"])"},
      {"set_icon", R"({"rid":2,"kind":"Icon","icon":null})", "null"},
  });
  EXPECT_EQ(image_rid, 1u);
  EXPECT_EQ(item(2)->icon(), nullptr);
  run({{"set_icon", R"({"rid":2,"kind":"Icon","icon":1})", "null"}});
  ASSERT_NE(item(2)->icon(), nullptr);
  EXPECT_EQ(item(2)->icon()->width(), 2u);
}

TEST_F(MenuCommands, TheDefaultMenuHoldsTheUsualSubmenus) {
  auto reply = json::parse(call("create_default", "{}"));
  const ResourceId rid = static_cast<ResourceId>(reply.as_array()[0].as_int64());
  auto menu = item(rid);
  std::vector<std::string> texts;
  for (const auto& sub : menu->items()) texts.push_back(sub->text());
  EXPECT_EQ(texts, (std::vector<std::string>{"&File", "&Edit", "&View", "&Window", "&Help"}));
  const auto& about = menu->items()[4]->items()[0];
  EXPECT_EQ(about->predefined(), Predefined::About);
  EXPECT_EQ(about->text(), "About VELOMARCH");
  EXPECT_EQ(menu->items()[1]->items()[4]->text(), "Copy");
  EXPECT_EQ(menu->items()[1]->items()[4]->accelerator()->text(), "Ctrl+C");
}

// What each kind has, through the commands: every property command on one item of each kind, with
// the exact reply or refusal ('#' stands for the item's rid).
TEST_F(MenuCommands, EachKindAnswersThePropertyCommandsItHas) {
  struct Row {
    std::string_view kind;
    std::string_view options;
    std::string_view text, set_text, is_enabled, set_enabled, set_accelerator, set_icon, items, is_checked;
  };
  const std::vector<Row> rows = {
      {"Menu", R"({"id":"k"})", "error: a Menu item has no text", "error: a Menu item has no text",
       "error: a Menu item has no enabled state", "error: a Menu item has no enabled state",
       "error: a Menu item has no accelerator", "error: a Menu item has no icon", "[]",
       "error: resource id # is a menu item of kind Menu, not Check"},
      {"MenuItem", R"({"id":"k","text":"T"})", R"("T")", "null", "true", "null", "null",
       "error: a MenuItem item has no icon", "error: a MenuItem item has no items",
       "error: resource id # is a menu item of kind MenuItem, not Check"},
      {"Predefined", R"({"id":"k","item":"Copy"})", R"("Copy")", "null", "true", "null",
       "error: a Predefined item has no accelerator", "error: a Predefined item has no icon",
       "error: a Predefined item has no items", "error: resource id # is a menu item of kind Predefined, not Check"},
      {"Submenu", R"({"id":"k","text":"T"})", R"("T")", "null", "true", "null",
       "error: a Submenu item has no accelerator", "null", "[]",
       "error: resource id # is a menu item of kind Submenu, not Check"},
      {"Check", R"({"id":"k","text":"T"})", R"("T")", "null", "true", "null", "null", "error: a Check item has no icon",
       "error: a Check item has no items", "false"},
      {"Icon", R"({"id":"k","text":"T"})", R"("T")", "null", "true", "null", "null", "null",
       "error: a Icon item has no items", "error: resource id # is a menu item of kind Icon, not Check"},
  };
  ResourceId rid = 0;
  for (const Row& row : rows) {
    const std::string number = std::to_string(++rid);
    const std::string item = concat({R"({"rid":)", number, R"(,"kind":")", row.kind, "\""});
    auto with = [&](std::string_view more) { return concat({item, more, "}"}); };
    auto expected = [&](std::string_view text) {
      std::string out(text);
      if (auto at = out.find('#'); at != std::string::npos) out.replace(at, 1, number);
      return out;
    };
    EXPECT_EQ(call("new", concat({R"({"kind":")", row.kind, R"(","options":)", row.options,
                                  R"(,"handler":"__CHANNEL__:40"})"})),
              concat({"[", number, R"(,"k"])"}))
        << row.kind;
    struct Probe {
      std::string_view command;
      std::string args;
      std::string_view expected;
    };
    const std::vector<Probe> probes = {
        {"text", with(""), row.text},
        {"set_text", with(R"(,"text":"U")"), row.set_text},
        {"is_enabled", with(""), row.is_enabled},
        {"set_enabled", with(R"(,"enabled":true)"), row.set_enabled},
        {"set_accelerator", with(R"(,"accelerator":"Ctrl+K")"), row.set_accelerator},
        {"set_icon", with(R"(,"icon":null)"), row.set_icon},
        {"items", with(""), row.items},
        {"is_checked", concat({R"({"rid":)", number, "}"}), row.is_checked},
    };
    for (const Probe& p : probes)
      EXPECT_EQ(call(p.command, p.args), expected(p.expected)) << row.kind << " " << p.command;
  }
}

// A description may name any member; an item keeps only what its kind has.
TEST_F(MenuCommands, ANewItemKeepsOnlyWhatItsKindHas) {
  struct Row {
    std::string_view kind;
    bool text, accelerator, icon, checked;
  };
  const std::vector<Row> rows = {
      {"MenuItem", true, true, false, false}, {"Submenu", true, false, true, false}, {"Check", true, true, false, true},
      {"Icon", true, true, true, false},      {"Menu", false, false, false, false},
  };
  auto table = t.app->services().resources;
  ASSERT_EQ(table->add(Image::create(std::vector<std::uint8_t>(16, 0xff), 2, 2).value()), 1u);
  ResourceId rid = 1;
  for (const Row& row : rows) {
    const std::string reply = call(
        "new",
        concat({R"({"kind":")", row.kind, R"(","options":{"text":"T","accelerator":"Ctrl+K","icon":1,"checked":true},)",
                R"("handler":"__CHANNEL__:40"})"}));
    ASSERT_EQ(reply, concat({"[", std::to_string(++rid), R"(,")", std::to_string(rid - 1), "\"]"})) << row.kind;
    auto made = item(rid);
    EXPECT_EQ(made->text(), row.text ? "T" : "") << row.kind;
    EXPECT_EQ(made->accelerator().has_value(), row.accelerator) << row.kind;
    EXPECT_EQ(made->icon() != nullptr, row.icon) << row.kind;
    EXPECT_EQ(made->checked(), row.checked) << row.kind;
  }
}

TEST_F(MenuCommands, OtherPlatformRolesDoNothing) {
  run({
      {"new", R"({"kind":"Submenu","options":{"text":"Window"},"handler":"__CHANNEL__:40"})", R"([1,"1"])"},
      {"set_as_windows_menu_for_nsapp", R"({"rid":1})", "null"},
      {"set_as_help_menu_for_nsapp", R"({"rid":1})", "null"},
  });
  EXPECT_TRUE(platform->bars.empty());
}

}  // namespace
}  // namespace velomarch::modules
