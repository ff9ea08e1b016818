// What a hostile page cannot do to its user, against the real native side in the development host:
// menus that would expand to a billion items or nest a thousand deep are refused while other calls
// are still answered, images past the page's budget are refused, the user's second close request
// closes a window whose page never answers, and data parked for one document is refused to the
// next. Beside them, the module faults a page developer met: inline menu actions, Image.new with an
// image, the window menu a window had before, and numbers the reader cannot represent.
#include <gtest/gtest.h>

#include "bridge/channel_data_queue.hpp"
#include "bridge/event_bus.hpp"
#include "core/json.hpp"
#include "platform/chromium/chromium_window.hpp"
#include "support/app_page.hpp"

namespace velomarch::browser_test {
namespace {

// Settles every promise of an array, each as {resolved} or {rejected}.
constexpr std::string_view kSettleAll = R"(
  const settle = (p) => p.then((v) => ({ resolved: v }), (e) => ({ rejected: String(e) }));
)";

// Three calls of a thousand references each would describe a billion items; the second is refused
// already, and a greeting sent while they are on their way is answered as usual.
TEST(PageLimits, ABillionItemMenuIsRefusedAndOtherCallsAreStillAnswered) {
  AppPage app;
  app.load();
  const auto answers = app.eval(std::string("(async () => {") + std::string(kSettleAll) + R"(
    const { invoke, Channel } = __SHELL__.core;
    const make = (kind, items) => invoke('plugin:menu|new', { kind, options: { items }, handler: new Channel() });
    const thousand = (rid, kind) => Array.from({ length: 1000 }, () => [rid, kind]);
    const [leaf] = await invoke('plugin:menu|new', { kind: 'MenuItem', options: { text: 'x' }, handler: new Channel() });
    const one = settle(make('Submenu', thousand(leaf, 'MenuItem')));
    const [first] = (await one).resolved;
    const two = settle(make('Submenu', thousand(first, 'Submenu')));
    const greeting = settle(invoke('greet', { name: 'Ada' }));
    const three = settle(make('Menu', thousand(first, 'Submenu')));
    return { one: typeof (await one).resolved[0], two: await two, three: await three, greeting: await greeting };
  })())");
  const std::string refused = "a menu cannot hold more than 4096 items with its submenus expanded";
  EXPECT_EQ(answers.at("one"), json::value("number"));
  EXPECT_EQ(answers.at("two"), (json::object{{"rejected", refused}}));
  EXPECT_EQ(answers.at("three"), (json::object{{"rejected", refused}}));
  EXPECT_EQ(answers.at("greeting").at("resolved"),
            app.eval("__SHELL__.core.invoke('greet', { name: 'Ada' })"));
}

// Each call nests the last submenu one level deeper: the 33rd level is refused, and so is every
// later attempt, while a greeting sent in the middle is answered.
TEST(PageLimits, AThousandDeepChainStopsAtTheDescriptionsDepth) {
  AppPage app;
  app.load();
  const auto answers = app.eval(std::string("(async () => {") + std::string(kSettleAll) + R"(
    const { invoke, Channel } = __SHELL__.core;
    let [last] = await invoke('plugin:menu|new', { kind: 'Submenu', options: null, handler: new Channel() });
    let accepted = 0;
    const refusals = new Set();
    let greeting;
    for (let i = 0; i < 1000; i++) {
      if (i === 500) greeting = settle(invoke('greet', { name: 'Ada' }));
      const made = await settle(invoke('plugin:menu|new',
          { kind: 'Submenu', options: { items: [[last, 'Submenu']] }, handler: new Channel() }));
      if (made.resolved) { accepted++; last = made.resolved[0]; } else { refusals.add(made.rejected); }
    }
    return { accepted, refusals: [...refusals], greeting: typeof (await greeting).resolved };
  })())");
  EXPECT_EQ(answers, json::parse(R"({"accepted": 32,
    "refusals": ["a menu cannot nest more than 32 levels of items"], "greeting": "string"})"));
}

// A megabyte image copied through Image.new(image, ...) until the page's 64 MiB are spent.
TEST(PageLimits, ImagesPastThePagesBudgetAreRefused) {
  AppPage app;
  app.load();
  const auto answers = app.eval(R"((async () => {
    const { Image } = __SHELL__.image;
    const first = await Image.new(new Uint8Array(1024 * 256 * 4).fill(9), 1024, 256);
    let made = 1;
    let refusal = null;
    while (made < 100 && refusal === null) {
      try { await Image.new(first, 1024, 256); made++; } catch (e) { refusal = String(e); }
    }
    const huge = await Image.new([], 4096, 4096).then(() => 'made', (e) => String(e));
    return { made, refusal, huge };
  })())");
  EXPECT_EQ(answers, json::parse(R"({"made": 63,
    "refusal": "resource limit: a page's images, menus and menu items may take at most 64 MiB",
    "huge": "an image may be at most 1024x1024 pixels"})"));
}

chromium::ChromiumWindow& chromium_main(AppPage& app) {
  return dynamic_cast<chromium::ChromiumWindow&>(*app.host().app().windows().find("main"));
}

std::shared_ptr<bridge::EventBus> bus(AppPage& app) { return app.host().app().services().events; }

TEST(PageLimits, AListenerThatNeverAnswersYieldsToTheUsersSecondRequest) {
  AppPage app;
  app.load();
  app.eval(
      "window.asked = 0; __SHELL__.window.getCurrentWindow().onCloseRequested(() => { window.asked++; "
      "return new Promise(() => {}); })");
  chromium_main(app).request_close();
  // Asked again and again rather than from inside wait_for's loop: with a handler that never
  // settles, an evaluation started from there does not come back in the development host.
  int polls = 0;
  while (app.eval("window.asked") != json::value(1) && ++polls < 10000) {
  }
  ASSERT_EQ(app.eval("window.asked"), json::value(1));
  EXPECT_FALSE(app.page().closed());
  EXPECT_TRUE(bus(app)->awaits_close_answer("main"));
  chromium_main(app).request_close();
  EXPECT_TRUE(wait_for([&] { return app.page().closed(); }));
}

// Preventing says so at once, so the page keeps its window however often the user asks.
TEST(PageLimits, APageThatPreventsEachTimeKeepsItsWindow) {
  AppPage app;
  app.load();
  app.eval(
      "window.asked = 0; __SHELL__.window.getCurrentWindow().onCloseRequested((e) => { e.preventDefault(); "
      "window.asked++; })");
  for (int round = 1; round <= 3; ++round) {
    chromium_main(app).request_close();
    ASSERT_TRUE(wait_for([&] {
      return app.eval("window.asked") == json::value(round) && !bus(app)->awaits_close_answer("main");
    })) << round;
    EXPECT_FALSE(app.page().closed()) << round;
  }
  app.page().evaluate("__SHELL__.window.getCurrentWindow().destroy()");
  EXPECT_TRUE(wait_for([&] { return app.page().closed(); }));
}

TEST(PageLimits, ParkedDataIsRefusedToTheNextDocument) {
  AppPage app;
  app.load();
  auto queue = app.host().app().services().channel_data;
  auto webview = app.host().app().webviews().find("main");
  const auto park = [&] {
    return queue->store({bridge::ChannelBody::Json{R"({"secret":1})"}}, "main", webview->document());
  };
  const auto fetch = [&](bridge::DataId id) {
    return app.eval(settled("__SHELL__.core.invoke('plugin:__SHELL_CHANNEL__|fetch', null, { headers: { "
                            "'Shell-Channel-Id': '" +
                            std::to_string(id) + "' } })"));
  };
  EXPECT_EQ(fetch(park()), json::parse(R"({"resolved":{"secret":1}})"));
  const bridge::DataId left = park();
  app.reload();
  EXPECT_EQ(fetch(left), json::parse(R"({"rejected":"data not found"})"));
}

TEST(ModuleFaults, InlineMenuItemsKeepTheirActions) {
  AppPage app;
  app.load();
  ASSERT_EQ(app.eval(settled(R"((async () => {
    const { Menu } = __SHELL__.menu;
    window.__menuHits = [];
    const hit = (name) => (id) => window.__menuHits.push([name, id]);
    const menu = await Menu.new({ items: [
      { id: 'open', text: 'Open', action: hit('open') },
      { id: 'file', text: 'File', items: [{ id: 'save', text: 'Save', action: hit('save') }] },
    ] });
    await menu.setAsWindowMenu();
    return true;
  })())")),
            json::parse(R"({"resolved":true})"));
  ASSERT_TRUE(app.host().menus().choose("main", "open"));
  ASSERT_TRUE(app.host().menus().choose("main", "save"));
  ASSERT_TRUE(wait_for([&] { return app.eval("window.__menuHits.length").to_number<int>() == 2; }));
  EXPECT_EQ(app.eval("window.__menuHits"), json::parse(R"([["open", "open"], ["save", "save"]])"));
}

TEST(ModuleFaults, ImageNewTakesAnImage) {
  AppPage app;
  app.load();
  EXPECT_EQ(app.eval(settled(R"((async () => {
    const { Image } = __SHELL__.image;
    const original = await Image.new([1, 2, 3, 4, 5, 6, 7, 8], 2, 1);
    const copy = await Image.new(original, 1, 2);
    return [await copy.size(), Array.from(await copy.rgba())];
  })())")),
            json::parse(R"({"resolved":[{"width":1,"height":2},[1,2,3,4,5,6,7,8]]})"));
}

TEST(ModuleFaults, TheWindowMenuReplacedIsTheOneTheWindowShowed) {
  AppPage app;
  app.load();
  EXPECT_EQ(app.eval(settled(R"((async () => {
    const { Menu } = __SHELL__.menu;
    const app = await Menu.new({ id: 'app' });
    const own = await Menu.new({ id: 'own' });
    const none = await app.setAsAppMenu();
    const previous = await own.setAsWindowMenu();
    return [none, previous instanceof Menu, previous.id, (await own.setAsWindowMenu()).id];
  })())")),
            json::parse(R"({"resolved":[null,true,"app","own"]})"));
}

// Numbers only a hand-made request can write: a zero with any exponent is zero, and a number past
// the double range is refused; neither comes back as NaN or Infinity.
TEST(ModuleFaults, NumbersTheReaderCannotRepresentAreZeroOrRefused) {
  AppPage app;
  app.load();
  app.eval("window.__payloads = []; __SHELL__.event.listen('numbers', (e) => window.__payloads.push(e.payload))");
  const auto raw_emit = [&](const std::string& payload) {
    return app.eval("fetch('http://ipc.localhost/plugin%3Aevent%7Cemit', { method: 'POST', headers: { "
                    "'Content-Type': 'application/json', 'Shell-Callback': '1', 'Shell-Error': '2', "
                    "'Shell-Invoke-Key': " +
                    json_quote(app.invoke_key()) + " }, body: " +
                    json_quote(R"({"event":"numbers","payload":)" + payload + "}") +
                    " }).then(async (r) => [r.headers.get('Shell-Response'), await r.text()])");
  };
  EXPECT_EQ(raw_emit(R"({"a":0e400,"b":-0.0e999,"c":1e-400,"d":[0E+500]})"), json::parse(R"(["ok","null"])"));
  ASSERT_TRUE(wait_for([&] { return app.eval("window.__payloads.length") == json::value(1); }));
  EXPECT_EQ(app.eval("JSON.stringify(window.__payloads[0])"), json::value(R"({"a":0,"b":0,"c":0,"d":[0]})"));
  EXPECT_EQ(raw_emit(R"({"a":1e400})"), json::parse(R"([null,"number out of range"])"));
  EXPECT_EQ(raw_emit(R"([-1E309])"), json::parse(R"([null,"number out of range"])"));
  EXPECT_EQ(app.eval("window.__payloads.length"), json::value(1));
}

}  // namespace
}  // namespace velomarch::browser_test
