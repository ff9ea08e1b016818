// The start-up both programs run: the product's builder, the configured windows with their
// webviews against a fake platform, and what a closed window takes with it.
#include <gtest/gtest.h>

#include "bridge/event_bus.hpp"
#include "bridge_fakes.hpp"
#include "host/startup.hpp"
#include "window_fakes.hpp"

namespace velomarch::host {
namespace {

using testing::FakeLoop;
using testing::FakeWebview;
using testing::FakeWindow;

// Makes fake windows and webviews, logs what it was asked, and fails where a test says.
class FakePlatform final : public WindowPlatform {
 public:
  // Logs first, so a call that fails still shows in the log. On success, the window and its wiring
  // are kept by label, so tests can later fire that window's events and its destruction.
  Result<std::shared_ptr<shell::Window>> make_window(const WindowRecord& record, WindowWiring wiring) override {
    log.push_back("window " + record.label);
    if (!window_failure.empty()) return Error{window_failure};
    auto window = std::make_shared<FakeWindow>(record.label);
    windows[record.label] = window;
    wirings[record.label] = std::move(wiring);
    return std::shared_ptr<shell::Window>(window);
  }
  // The checks run in order. A set failure text comes first. Then window_gone returns a null
  // webview with no error, which open_configured_windows treats as a window that went away.
  Result<std::shared_ptr<shell::Webview>> make_webview(shell::Window& window, const WindowRecord& record) override {
    log.push_back("webview " + record.label + " in " + window.label());
    if (!webview_failure.empty()) return Error{webview_failure};
    if (window_gone) return std::shared_ptr<shell::Webview>();
    auto webview = std::make_shared<FakeWebview>(record.label, window.label());
    webviews[record.label] = webview;
    return std::shared_ptr<shell::Webview>(webview);
  }
  // Only logs the webview and address. On success nothing is loaded.
  Status open_page(shell::Webview& webview, const Url& address) override {
    log.push_back("open " + webview.label() + " " + address.text());
    if (!open_failure.empty()) return Error{open_failure};
    return {};
  }
  // Logged so tests can count how often the application reports that the last window is gone.
  void last_window_closed() override { log.push_back("last window closed"); }

  std::vector<std::string> log;
  // Empty means the call succeeds. Any other text becomes the Error that the call returns.
  std::string window_failure, webview_failure, open_failure;
  bool window_gone = false;
  std::map<std::string, std::shared_ptr<FakeWindow>> windows;
  std::map<std::string, std::shared_ptr<FakeWebview>> webviews;
  std::map<std::string, WindowWiring> wirings;
};

WindowRecord second_window() {
  // Copies the first configured window and gives it a new label, so it has main's settings and
  // address.
  WindowRecord record = build_application_context(PageAssetTable{}).config.app.windows.front();
  record.label = "second";
  return record;
}

struct Started {
  // Extra records are added after the configured ones, so they open after main. The product is
  // built on the fake loop with one worker thread. A build failure throws its text and ends the
  // test.
  explicit Started(std::vector<WindowRecord> extra = {}) {
    ApplicationContext context = build_application_context(PageAssetTable{});
    for (auto& record : extra) context.config.app.windows.push_back(std::move(record));
    auto built = build_product(product_builder(nullptr), std::move(context), loop, {.worker_threads = 1});
    if (!built) throw std::runtime_error(built.error());
    app = std::move(built).value();
  }
  std::shared_ptr<bridge::EventBus> bus() const { return app->services().events; }
  // A page of `webview` listening for `event` at any target.
  void listen(const std::string& webview, const std::string& event) const {
    // Records a listener as if the page in `webview` had registered it, with a fresh id from the
    // bus and target Any.
    bus()->record(webview, webview, event, bus()->next_event_id(), bridge::ListenerTarget::any());
  }
  // The window's procedure reports it gone; the application lets go of it on the loop.
  void destroy(FakePlatform& platform, const std::string& label) {
    // The destroyed callback only posts the cleanup, so run_posted must run before the registries
    // and the bus change.
    platform.wirings.at(label).destroyed();
    loop.run_posted();
  }

  // Declared before app, so app is destroyed first, while the loop it was built with still exists.
  FakeLoop loop;
  std::unique_ptr<modules::BuiltApplication> app;
};

TEST(HostStartup, TheProductsExtensionsStartWithTheOpener) {
  Started s;
  // The list is compared exactly, so both the order and the count of extensions are fixed, with
  // opener first.
  EXPECT_EQ(s.app->extensions().names(),
            (std::vector<std::string>{"opener", "path", "event", "window", "webview", "app", "resources", "image",
                                      "menu", "__SHELL_CHANNEL__"}));
}

TEST(HostStartup, EachConfiguredWindowGetsItsWebviewSetUpBeforeItsPageOpens) {
  WindowRecord hidden = second_window();
  hidden.label = "not-created";
  hidden.create = false;
  // hidden has create set to false and gets no window. The other two each log window, webview and
  // open before the next window starts.
  Started s({hidden, second_window()});
  FakePlatform platform;
  ASSERT_TRUE(open_configured_windows(*s.app, platform));
  EXPECT_EQ(platform.log, (std::vector<std::string>{
                              "window main", "webview main in main", "open main https://app.velomarch.com/",
                              "window second", "webview second in second", "open second https://app.velomarch.com/"}));
  for (const std::string label : {"main", "second"}) {
    SCOPED_TRACE(label);
    // The application's registries hold the very objects the platform made.
    EXPECT_EQ(s.app->windows().find(label), platform.windows.at(label));
    EXPECT_EQ(s.app->webviews().find(label), platform.webviews.at(label));
    const FakeWebview& webview = *platform.webviews.at(label);
    // The shell scheme is registered before the ipc scheme. The webview must also end up with
    // document scripts and a message handler.
    EXPECT_EQ(webview.scheme_order, (std::vector<std::string>{"shell", "ipc"}));
    EXPECT_FALSE(webview.document_scripts.empty());
    EXPECT_TRUE(webview.message_handler);
  }
  EXPECT_FALSE(s.app->windows().find("not-created"));
}

TEST(HostStartup, AWebviewIsAnnouncedOnceAndAWindowOnce) {
  Started s;
  // The observer is added before start-up so it hears the announcements for main's window and
  // webview. Each event must appear in exactly one script, with the window first.
  auto observer = std::make_shared<FakeWebview>("observer", "observer");
  s.app->webviews().add(observer);
  s.listen("observer", "shell://window-created");
  s.listen("observer", "shell://webview-created");
  FakePlatform platform;
  ASSERT_TRUE(open_configured_windows(*s.app, platform));
  std::vector<std::string> heard;
  for (const std::string& script : observer->evaluated())
    for (const std::string event : {"shell://window-created", "shell://webview-created"})
      if (script.find(event) != std::string::npos) heard.push_back(event);
  EXPECT_EQ(heard, (std::vector<std::string>{"shell://window-created", "shell://webview-created"}));
}

struct FailureCase {
  std::string name;
  std::string window_failure, webview_failure, open_failure;
  std::string expected;
  // The platform calls expected up to and including the one that fails.
  std::vector<std::string> log;
};

class HostStartupFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(HostStartupFailure, FailsTheSetUpWithThePlatformsText) {
  const FailureCase& c = GetParam();
  Started s({second_window()});
  FakePlatform platform;
  platform.window_failure = c.window_failure;
  platform.webview_failure = c.webview_failure;
  platform.open_failure = c.open_failure;
  // The platform's text is returned with `Failed to setup app: ` in front, and the second window's
  // record never reaches the platform.
  auto opened = open_configured_windows(*s.app, platform);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error(), c.expected);
  // The first failure ends the start-up: no later window is made.
  EXPECT_EQ(platform.log, c.log);
}

// Each case's name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostStartupFailure,
    ::testing::Values(
        FailureCase{"window",
                    "CreateWindowExW failed: Access is denied.",
                    "",
                    "",
                    "Failed to setup app: CreateWindowExW failed: Access is denied.",
                    {"window main"}},
        FailureCase{"webview",
                    "",
                    "Could not find the webview runtime, make sure it is installed",
                    "",
                    "Failed to setup app: Could not find the webview runtime, make sure it is installed",
                    {"window main", "webview main in main"}},
        FailureCase{"page",
                    "",
                    "",
                    "failed to create webview: AddScriptToExecuteOnDocumentCreated failed: no",
                    "Failed to setup app: failed to create webview: AddScriptToExecuteOnDocumentCreated failed: no",
                    {"window main", "webview main in main", "open main https://app.velomarch.com/"}}),
    [](const auto& info) { return info.param.name; });

TEST(HostStartup, AWindowClosedBeforeItsWebviewExistsIsNoFailure) {
  Started s;
  FakePlatform platform;
  // A null webview with no error ends that window's set-up: no page opens, no webview is
  // registered, and start-up still succeeds.
  platform.window_gone = true;
  ASSERT_TRUE(open_configured_windows(*s.app, platform));
  EXPECT_EQ(platform.log, (std::vector<std::string>{"window main", "webview main in main"}));
  EXPECT_TRUE(s.app->webviews().all().empty());
}

TEST(HostStartup, TheUsersCloseRequestAsksThePagesOfTheWindow) {
  Started s;
  FakePlatform platform;
  ASSERT_TRUE(open_configured_windows(*s.app, platform));
  // close_hook is what the window asks when the user requests a close. With no close-requested
  // listener the answer is Close. Once a page of that window listens, the answer is KeepOpen.
  const auto& ask = platform.windows.at("main")->close_hook;
  ASSERT_TRUE(ask);
  EXPECT_EQ(ask(), shell::CloseDecision::Close);
  s.listen("main", "shell://close-requested");
  EXPECT_EQ(ask(), shell::CloseDecision::KeepOpen);
}

TEST(HostStartup, WindowEventsReachTheWindowsListeners) {
  Started s;
  FakePlatform platform;
  ASSERT_TRUE(open_configured_windows(*s.app, platform));
  s.listen("main", "shell://resize");
  // An event fired through the window's wiring reaches listening pages as a script evaluated in
  // their webview. The last script carries the event name and the payload as compact JSON.
  platform.wirings.at("main").events("shell://resize", json::value{{"width", 800}, {"height", 600}});
  const auto evaluated = platform.webviews.at("main")->evaluated();
  ASSERT_FALSE(evaluated.empty());
  EXPECT_NE(evaluated.back().find("event: 'shell://resize', payload: {\"width\":800,\"height\":600}"),
            std::string::npos)
      << evaluated.back();
}

// main gets two listeners and second gets one. After main is destroyed, only second still keeps a
// window open, and main's ping listener goes as well.
TEST(HostStartup, AClosedWindowTakesItsWebviewAndItsPagesListenersWithIt) {
  Started s({second_window()});
  FakePlatform platform;
  ASSERT_TRUE(open_configured_windows(*s.app, platform));
  s.listen("main", "shell://close-requested");
  s.listen("second", "shell://close-requested");
  s.listen("main", "ping");
  std::weak_ptr<FakeWebview> closed = platform.webviews.at("main");

  s.destroy(platform, "main");
  EXPECT_FALSE(s.app->windows().find("main"));
  EXPECT_FALSE(s.app->webviews().find("main"));
  EXPECT_FALSE(s.bus()->prevents_close("main"));
  EXPECT_TRUE(s.bus()->prevents_close("second"));
  // A page that comes back under the same label starts without the closed page's listeners.
  auto again = std::make_shared<FakeWebview>("main", "main");
  s.app->webviews().add(again);
  // emit still succeeds with no listener left. The new webview under the reused label must receive
  // no script.
  ASSERT_TRUE(s.bus()->emit("ping", nullptr));
  EXPECT_TRUE(again->evaluated().empty());
  // Destroying a window makes no platform call, so the log still ends with the second window's
  // page opening.
  EXPECT_EQ(platform.log.back(), "open second https://app.velomarch.com/");
}

TEST(HostStartup, TheLastWindowGoneIsToldOnce) {
  Started s({second_window()});
  FakePlatform platform;
  ASSERT_TRUE(open_configured_windows(*s.app, platform));
  // second is destroyed first, so the platform is not told. When main follows, the platform hears
  // it exactly once, and no webview remains registered.
  s.destroy(platform, "second");
  EXPECT_NE(platform.log.back(), "last window closed");
  s.destroy(platform, "main");
  EXPECT_EQ(platform.log.back(), "last window closed");
  EXPECT_EQ(std::count(platform.log.begin(), platform.log.end(), "last window closed"), 1);
  EXPECT_TRUE(s.app->webviews().all().empty());
}

}  // namespace
}  // namespace velomarch::host
