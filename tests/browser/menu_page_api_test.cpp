// The page API's menus against the real native side in the development host: a page builds a
// menu, reads it back, changes it, puts it on its window, and hears an activation on the item's
// own action with the item's id.
#include <gtest/gtest.h>

#include "support/app_page.hpp"

namespace velomarch::browser_test {
namespace {

// Page script shared by two tests. It builds a File submenu holding a normal item and a check
// item, plus a predefined Quit item, and makes the menu the window menu. It then changes the text
// and the check state and returns what the page reads back. Both item actions push the id they
// receive into window.__menuHits. window.__menu keeps the item objects so later evals can query
// them.
constexpr std::string_view kBuildMenu = R"((async () => {
  const { Menu, Submenu, MenuItem, CheckMenuItem, PredefinedMenuItem } = __SHELL__.menu;
  window.__menuHits = [];
  const hit = (id) => window.__menuHits.push(id);
  const save = await MenuItem.new({ id: 'save', text: 'Save', accelerator: 'CmdOrCtrl+S', action: hit });
  const wrap = await CheckMenuItem.new({ id: 'wrap', text: 'Wrap', checked: false, action: hit });
  const file = await Submenu.new({ id: 'file', text: 'File', items: [save, wrap] });
  const menu = await Menu.new({ id: 'bar', items: [file, await PredefinedMenuItem.new({ item: 'Quit' })] });
  const previous = await menu.setAsWindowMenu();
  await save.setText('Save All');
  await wrap.setChecked(true);
  const items = await file.items();
  const found = await menu.get('wrap');
  window.__menu = { menu, save, wrap };
  return {
    previous,
    items: items.map((i) => [i.id, i.kind]),
    found: [found.id, found.kind],
    text: await save.text(),
    checked: await wrap.isChecked(),
    barText: await (await menu.items())[1].text(),
  };
})())";

TEST(MenuPageApi, BuildsReadsBackAndChangesAMenuOnItsWindow) {
  AppPage app;
  app.load();
  // "previous" is null because the window had no menu before setAsWindowMenu. The item kinds read
  // back as "MenuItem" and "Check", and "barText" is the predefined item's text, "Quit".
  EXPECT_EQ(app.eval(settled(std::string(kBuildMenu))), json::parse(R"({"resolved":{
    "previous": null,
    "items": [["save", "MenuItem"], ["wrap", "Check"]],
    "found": ["wrap", "Check"],
    "text": "Save All",
    "checked": true,
    "barText": "Quit"
  }})"));
  // Looks up the native menu bar for window "main"; the expected nullptr check guards the render
  // call below.
  auto bar = app.host().menus().menu_bar("main");
  ASSERT_NE(bar, nullptr);
  // The native rendering shows the page's changes: "Save All" with CmdOrCtrl+S rendered as Ctrl+S
  // after a tab, and "[x]" after Wrap. Submenu items are indented two spaces under "File".
  EXPECT_EQ(chromium::render_menu(*bar), "File\n  Save All\tCtrl+S\n  Wrap [x]\nQuit\n");
}

TEST(MenuPageApi, AnActivationReachesTheItemsActionWithItsId) {
  AppPage app;
  app.load();
  // Only checks that the build script resolved. The returned shapes are covered by the test above.
  ASSERT_TRUE(app.eval(settled(std::string(kBuildMenu))).as_object().contains("resolved"));

  ASSERT_TRUE(app.host().menus().choose("main", "save"));
  ASSERT_TRUE(app.host().menus().choose("main", "wrap"));
  // choose() reports false for an id that no item on the window's menu has, and nothing is pushed
  // for it.
  EXPECT_FALSE(app.host().menus().choose("main", "nothing"));
  // The actions reach the page asynchronously, so the test polls the hit count until both arrive
  // before reading their order.
  ASSERT_TRUE(wait_for([&] { return app.eval("window.__menuHits.length").to_number<int>() == 2; }));
  EXPECT_EQ(app.eval("window.__menuHits"), json::parse(R"(["save", "wrap"])"));
  // Choosing the check item turned it over, and the page reads the new state.
  EXPECT_EQ(app.eval(settled("window.__menu.wrap.isChecked()")), json::parse(R"({"resolved":false})"));
}

TEST(MenuPageApi, APopupShowsOverTheWindowAndADisabledItemCannotBeChosen) {
  AppPage app;
  app.load();
  // The popup is placed at logical (5, 6). The script resolves with the disabled item's
  // isEnabled(), which the next line expects to be false.
  const auto shown = app.eval(settled(R"((async () => {
    const { Menu, MenuItem, dpi } = { ...__SHELL__.menu, dpi: __SHELL__.dpi };
    window.__menuHits = [];
    const off = await MenuItem.new({ id: 'off', text: 'Off', enabled: false, action: (id) => window.__menuHits.push(id) });
    const on = await MenuItem.new({ id: 'on', text: 'On', action: (id) => window.__menuHits.push(id) });
    const menu = await Menu.new({ items: [off, on] });
    await menu.popup(new dpi.LogicalPosition(5, 6));
    return await off.isEnabled();
  })())"));
  EXPECT_EQ(shown, json::parse(R"({"resolved":false})"));
  ASSERT_NE(app.host().menus().last_popup(), nullptr);
  // choose() on the disabled item returns false even though the popup is open.
  EXPECT_FALSE(app.host().menus().choose("main", "off"));
  EXPECT_EQ(app.host().menus().last_popup(), nullptr);  // the click closed it
  // No action ran, so the refused choice never reached the page.
  EXPECT_EQ(app.eval("window.__menuHits.length"), json::value(0));
}

TEST(MenuPageApi, ErrorsRejectThePagesPromise) {
  AppPage app;
  app.load();
  // An accelerator with an unknown key is rejected by the native side. The whole error string,
  // naming the command, the option and the key, becomes the promise's rejection reason.
  EXPECT_EQ(
      app.eval(settled("__SHELL__.menu.MenuItem.new({ accelerator: 'Ctrl+Nope' })")),
      json::parse(
          R"({"rejected":"invalid args `options` for command `new`: `accelerator`: invalid accelerator \"Ctrl+Nope\": unknown key \"Nope\""})"));
  // Invoking a menu command with a resource id that was never created rejects with a "not found"
  // message.
  EXPECT_EQ(app.eval(settled("__SHELL__.core.invoke('plugin:menu|text', { rid: 4242, kind: 'MenuItem' })")),
            json::parse(R"({"rejected":"resource id 4242 not found"})"));
}

}  // namespace
}  // namespace velomarch::browser_test
