// The window and webview commands as a page calls them through the page API, answered by the
// development host from Chromium's own window and screen.
#include <gtest/gtest.h>

#include "support/app_page.hpp"
#include "support/page_probes.hpp"

namespace velomarch::browser_test {
namespace {

// The inner size is reported in physical pixels, so the expected values are 1024x768 times the
// page's scale factor. For example, a factor of 1.25 gives 1280x960 after truncation. The
// webview's size must equal the window's inner size.
TEST(WindowCommands, TitleAndInnerSizeAreTheMainWindowsRecord) {
  AppPage app;
  app.load();
  EXPECT_EQ(app.eval("__SHELL__.window.getCurrentWindow().title()"), json::value("VELOMARCH APP"));
  const double scale = app.eval("__SHELL__.window.getCurrentWindow().scaleFactor()").to_number<double>();
  EXPECT_GT(scale, 0);
  const json::value size =
      app.eval("__SHELL__.window.getCurrentWindow().innerSize().then((s) => [s.type, s.width, s.height])");
  EXPECT_EQ(size,
            (json::value{"Physical", static_cast<std::int64_t>(1024 * scale), static_cast<std::int64_t>(768 * scale)}));
  EXPECT_EQ(app.eval("__SHELL__.webview.getCurrentWebview().size().then((s) => [s.width, s.height])"),
            (json::value{static_cast<std::int64_t>(1024 * scale), static_cast<std::int64_t>(768 * scale)}));
}

TEST(WindowCommands, QueriesAnswerFromTheBrowsersWindowAndScreen) {
  AppPage app;
  app.load();
  // One async script gathers all the query answers into a single object, which is compared below
  // against one expected JSON value.
  const json::value answers = app.eval(R"((async () => {
    const w = __SHELL__.window.getCurrentWindow();
    const outer = await w.outerSize();
    const monitors = await __SHELL__.window.availableMonitors();
    const current = await __SHELL__.window.currentMonitor();
    return {
      labels: (await __SHELL__.window.getAllWindows()).map((x) => x.label),
      webviews: (await __SHELL__.webview.getAllWebviews()).map((x) => [x.label, x.window.label]),
      outerPositive: outer.width > 0 && outer.height > 0,
      flags: [await w.isDecorated(), await w.isResizable(), await w.isClosable(), await w.isAlwaysOnTop(),
              await w.isFullscreen(), await w.isMinimized()],
      theme: await w.theme(),
      activity: await w.activityName(),
      monitorKeys: Object.keys(current),
      monitorCount: monitors.length,
      monitorSized: current.size.width > 0 && current.workArea.size.height > 0,
      webviewPosition: await __SHELL__.webview.getCurrentWebview().position().then((p) => [p.x, p.y]),
      devtools: await __SHELL__.webview.getCurrentWebview().internalToggleDevtools(),
    };
  })())");
  // Expected: one window and one webview, both labelled main. The window is decorated, resizable
  // and closable, but not on top, fullscreen or minimised. The theme is light and there is no
  // activity name. There is exactly one monitor, whose keys come in this order, the webview sits
  // at the origin, and toggling devtools answers null.
  EXPECT_EQ(answers, json::parse(R"({"labels":["main"],"webviews":[["main","main"]],"outerPositive":true,
      "flags":[true,true,true,false,false,false],"theme":"light","activity":null,
      "monitorKeys":["name","scaleFactor","position","size","workArea"],"monitorCount":1,"monitorSized":true,
      "webviewPosition":[0,0],"devtools":null})"));
}

TEST(WindowCommands, ChangingTheWindowAndUnknownLabelsAreRefused) {
  AppPage app;
  app.load();
  // A command not granted to the main window is refused with the access-control message, and the
  // next check shows the title is left unchanged.
  EXPECT_EQ(app.eval(settled("__SHELL__.window.getCurrentWindow().setTitle('changed')")),
            json::parse(R"({"rejected":"Command plugin:window|set_title not allowed by ACL"})"));
  EXPECT_EQ(app.eval("__SHELL__.window.getCurrentWindow().title()"), json::value("VELOMARCH APP"));
  // Unknown labels are refused by the command itself with a not-found message: for a window
  // through the page API, and for a webview through a raw invoke.
  EXPECT_EQ(app.eval(settled("new __SHELL__.window.Window('elsewhere').title()")),
            json::parse(R"({"rejected":"window not found"})"));
  EXPECT_EQ(app.eval(settled("__SHELL__.core.invoke('plugin:webview|webview_size', { label: 'elsewhere' })")),
            json::parse(R"({"rejected":"webview not found"})"));
}

TEST(WindowCommands, CursorPositionFollowsTheMouse) {
  AppPage app;
  app.load();
  // Records where the page saw the mouse, in CSS screen units; seenAt starts as null so that a
  // missed event shows up in the final check.
  app.eval("window.seenAt = null; addEventListener('mousemove', (e) => { seenAt = [e.screenX, e.screenY]; })");
  // Moves the mouse through the DevTools protocol to viewport point (120, 45); the test stops here
  // if the command fails.
  const chromium::CommandReply moved =
      app.page().command_blocking("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", 120}, {"y", 45}});
  ASSERT_TRUE(moved.ok()) << moved.error;
  // Where the page itself saw the mouse on the screen, in physical pixels.
  EXPECT_EQ(app.eval("__SHELL__.window.cursorPosition().then((p) => [p.x, p.y])"),
            app.eval("seenAt.map((v) => Math.round(v * devicePixelRatio))"));
  // Confirms that the mouse event really reached the page, so the position comparison above used a
  // real reading.
  EXPECT_NE(app.eval("seenAt"), json::value(nullptr));
}

TEST(WindowCommands, ToggleMaximizeMaximisesThenRestoresTheBrowsersWindow) {
  AppPage app;
  app.load();
  // The toggle flips the maximised state on each call and answers null. Calling it twice checks
  // both directions and that the window ends as it started.
  const std::string is_maximized = "__SHELL__.window.getCurrentWindow().isMaximized()";
  const std::string toggle = "__SHELL__.core.invoke('plugin:window|internal_toggle_maximize')";
  EXPECT_EQ(app.eval(is_maximized), json::value(false));
  EXPECT_EQ(app.eval(toggle), json::value(nullptr));
  EXPECT_EQ(app.eval(is_maximized), json::value(true));
  EXPECT_EQ(app.eval(toggle), json::value(nullptr));
  EXPECT_EQ(app.eval(is_maximized), json::value(false));
}

}  // namespace
}  // namespace velomarch::browser_test
