// The app, image and resources modules as a page sees them through the real bridge in Chromium,
// over both transports: the page API's own calls and what they resolve or reject with.
#include <gtest/gtest.h>

#include "modules/app_listeners.hpp"
#include "modules/app_module.hpp"
#include "modules/image_module.hpp"
#include "support/app_page.hpp"

namespace velomarch::browser_test {
namespace {

// Waits (up to about two seconds) for two messages to arrive in window.heard.
constexpr const char* kHeardTwo =
    "(async () => { for (let i = 0; i < 200 && heard.length < 2; ++i) await new Promise((r) => setTimeout(r, 10));"
    " return heard; })()";

// Each test runs twice. With true, block_custom_scheme makes calls go over messages; with false,
// they use the custom scheme, as the instance names at the end show.
class AppAndImage : public ::testing::TestWithParam<bool> {
 protected:
  // gtest builds a new fixture for each test, so every test gets its own freshly loaded AppPage.
  void SetUp() override { app.load(); }
  AppPage app{{.block_custom_scheme = GetParam()}};
};

TEST_P(AppAndImage, AppInformation) {
  // These are the fixed values the app module reports for this test app. The second check ties the
  // reported bundle type to the page's own BundleType.Nsis constant.
  EXPECT_EQ(app.eval("__SHELL__.app.getBundleType()"), json::value("nsis"));
  EXPECT_EQ(app.eval("__SHELL__.app.getBundleType().then((t) => t === __SHELL__.app.BundleType.Nsis)"),
            json::value(true));
  EXPECT_EQ(app.eval("__SHELL__.app.getVersion()"), json::value("0.1.2"));
  EXPECT_EQ(app.eval("__SHELL__.app.getName()"), json::value("VELOMARCH"));
  EXPECT_EQ(app.eval("__SHELL__.app.getIdentifier()"), json::value("velomarch.com.app-windows"));
  // Compared with the native constant, so the expected value follows kShellVersion.
  EXPECT_EQ(app.eval("__SHELL__.app.getShellVersion()"), json::value(json::string(modules::kShellVersion)));
  EXPECT_EQ(app.eval("__SHELL__.app.supportsMultipleWindows()"), json::value(true));
}

TEST_P(AppAndImage, ImageRoundTrip) {
  EXPECT_EQ(
      app.eval("(async () => {"
               "  const { Image } = __SHELL__.image;"
               "  const pixels = new Uint8Array(3 * 2 * 4).map((_, i) => (i * 37) % 256);"
               "  const image = await Image.new(pixels, 3, 2);"
               "  const copy = await Image.new(image.rid, 2, 3);"
               "  const back = await image.rgba();"
               "  const result = [back instanceof Uint8Array, Array.from(back).join() === Array.from(pixels).join(),"
               "                  await image.size(), await copy.size(),"
               "                  Array.from(await copy.rgba()).join() === Array.from(pixels).join()];"
               "  await image.close();"
               "  result.push(await image.size().then(() => 'still there', (e) => e));"
               "  return result;"
               "})()"),
      json::parse(R"([true,true,{"width":3,"height":2},{"width":2,"height":3},true,"resource id 1 not found"])"));
}

// 64 * 64 * 4 = 16384 bytes. The pattern i % 251 does not line up with 256-byte blocks, so a
// shifted or reordered chunk fails the every() check.
TEST_P(AppAndImage, LargeImagesTravelWhole) {
  // 64x64 pixels: well past the sizes that go inside a reply script.
  EXPECT_EQ(app.eval("(async () => {"
                     "  const pixels = new Uint8Array(64 * 64 * 4).map((_, i) => i % 251);"
                     "  const image = await __SHELL__.image.Image.new(pixels, 64, 64);"
                     "  const back = await image.rgba();"
                     "  return back.length === pixels.length && back.every((b, i) => b === pixels[i]);"
                     "})()"),
            json::value(true));
}

// Each rejection carries the native side's exact text. [1, 2, 3] has 3 bytes, while a 1x1 image
// needs 1 * 1 * 4 = 4. Building from encoded bytes and building from a path both reject with the
// same unsupported-decoding text.
TEST_P(AppAndImage, ImageFailures) {
  EXPECT_EQ(app.eval(settled("__SHELL__.image.Image.new([1, 2, 3], 1, 1)")),
            json::parse(R"j({"rejected":"rgba has 3 bytes, but a 1x1 image needs 4 (4 per pixel)"})j"));
  EXPECT_EQ(app.eval(settled("__SHELL__.image.Image.fromBytes(new Uint8Array([137, 80, 78, 71]))")),
            (json::object{{"rejected", json::string(modules::kImageDecodingUnsupported)}}));
  EXPECT_EQ(app.eval(settled("__SHELL__.image.Image.fromPath('C:\\\\icon.png')")),
            (json::object{{"rejected", json::string(modules::kImageDecodingUnsupported)}}));
  // No resource 77 was made on this page, so reading pixels and closing a plain Resource both
  // reject with its id.
  EXPECT_EQ(app.eval(settled("new __SHELL__.image.Image(77).rgba()")),
            json::parse(R"({"rejected":"resource id 77 not found"})"));
  EXPECT_EQ(app.eval(settled("new __SHELL__.core.Resource(77).close()")),
            json::parse(R"({"rejected":"resource id 77 not found"})"));
}

// Nothing handles the tray key here, so the call rejects, and the text names only the part after
// the bar.
TEST_P(AppAndImage, TrayKeysReachNoModule) {
  EXPECT_EQ(app.eval(settled("__SHELL__.core.invoke('plugin:tray|new')")),
            json::parse(R"({"rejected":"Command new not found"})"));
}

// Registration resolves with plugin, event and a numeric channel id. The native deliver() returns
// how many listeners got the message: 1 while the page listens, 0 after unregister().
TEST_P(AppAndImage, AppListenersHearWhatIsDeliveredUntilUnregistered) {
  EXPECT_EQ(
      app.eval("(async () => {"
               "  window.heard = [];"
               "  window.listener = await __SHELL__.core.addPluginListener('app', 'resumed', (m) => heard.push(m));"
               "  return [listener.plugin, listener.event, typeof listener.channelId];"
               "})()"),
      json::parse(R"(["app","resumed","number"])"));
  // This is the app_listeners service of the same host the page talks to; the test drives deliver
  // itself instead of going through the page.
  auto listeners = app.host().app().services().app_listeners;
  ASSERT_TRUE(listeners);
  EXPECT_EQ(listeners->deliver("resumed", json::object{{"n", 1}}), 1u);
  EXPECT_EQ(listeners->deliver("resumed", json::object{{"n", 2}}), 1u);
  // kHeardTwo polls, because messages reach the page's handler asynchronously after deliver has
  // returned.
  EXPECT_EQ(app.eval(kHeardTwo), json::parse(R"([{"n":1},{"n":2}])"));
  app.eval("listener.unregister()");
  // A count of 0 shows the native side let go of the listener once the page unregistered it.
  EXPECT_EQ(listeners->deliver("resumed", json::object{{"n", 3}}), 0u);
}

// The name lambda labels true OverMessages and false OverCustomScheme, which matches what
// block_custom_scheme does.
INSTANTIATE_TEST_SUITE_P(Transports, AppAndImage, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OverMessages" : "OverCustomScheme"; });

}  // namespace
}  // namespace velomarch::browser_test
