// The globals the injected scripts leave in a page: where they are, how they are defined, and
// that the invoke key is not among them.
#include <gtest/gtest.h>

#include "support/bridge_page.hpp"
#include "support/page_probes.hpp"

namespace velomarch::browser_test {
namespace {

struct GlobalCase {
  const char* holder;  // expression for the object holding the property
  const char* name;
  bool writable;
  bool enumerable;
  bool configurable;
};

class InjectedGlobal : public ::testing::TestWithParam<GlobalCase> {};

TEST_P(InjectedGlobal, IsDefinedAsTheBridgeDefinesIt) {
  const GlobalCase& c = GetParam();
  BridgePage page;
  page.load();
  const json::value d =
      page.eval(std::string("(() => { const d = Object.getOwnPropertyDescriptor(") + c.holder + ", '" + c.name +
                "'); return d && [!!d.writable, d.enumerable, d.configurable]; })()");
  // ASSERT rather than EXPECT, so a missing property stops here instead of also failing the array
  // comparison with a less readable message.
  ASSERT_TRUE(d.is_array()) << c.holder << "." << c.name << " is missing";
  // Compares all three flags at once in the order [writable, enumerable, configurable], the same
  // order the GlobalCase fields use.
  EXPECT_EQ(d, (json::array{c.writable, c.enumerable, c.configurable})) << c.holder << "." << c.name;
}

// [writable, enumerable, configurable]; value-only definitions are all false.
INSTANTIATE_TEST_SUITE_P(
    Page, InjectedGlobal,
    ::testing::Values(GlobalCase{"window", "isShell", false, false, false},
                      GlobalCase{"window", "ipc", false, false, false},
                      GlobalCase{"window", "__SHELL_INTERNALS__", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "postMessage", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "metadata", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "__SHELL_PATTERN__", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "ipc", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "convertFileSrc", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "transformCallback", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "unregisterCallback", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "runCallback", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "callbacks", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__", "invoke", false, false, false},
                      GlobalCase{"window.__SHELL_INTERNALS__.plugins", "path", false, false, false},
                      GlobalCase{"window", "__SHELL_EVENT_PLUGIN_INTERNALS__", false, false, false},
                      GlobalCase{"window", "__internal_unstable_listeners_function_id__", false, false, false},
                      GlobalCase{"window", "__SHELL__", true, true, true},
                      GlobalCase{"window.__SHELL__", "opener", false, false, false}),
    [](const auto& info) {
      // Builds a gtest-legal case name from holder and property. For example,
      // "window.__SHELL_INTERNALS__" and "postMessage" become
      // "window.__SHELL_INTERNALS___postMessage", and the loop then turns the dot into "_".
      std::string name = std::string(info.param.holder) + "_" + info.param.name;
      for (char& ch : name) {
        // The cast to unsigned char keeps std::isalnum defined for bytes above 127. Every
        // non-alphanumeric character, underscores included, is rewritten to '_'.
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(InjectedValues, CarryWhatTheNativeSideRendered) {
  BridgePage page;
  page.load();
  EXPECT_EQ(page.eval("window.isShell"), json::value(true));
  // The && makes the expression evaluate to false, not "function", when window.ipc is not frozen,
  // so one comparison checks both the freeze and the type of postMessage.
  EXPECT_EQ(page.eval("Object.isFrozen(window.ipc) && typeof window.ipc.postMessage"), json::value("function"));
  EXPECT_EQ(page.eval("window.__SHELL_INTERNALS__.metadata"),
            json::parse(R"({"currentWindow":{"label":"main"},"currentWebview":{"label":"main"}})"));
  // The raw string's "\\" is JSON for a single backslash, so the expected separator is one
  // backslash and the delimiter is ';'.
  EXPECT_EQ(page.eval("window.__SHELL_INTERNALS__.plugins.path"), json::parse(R"({"sep":"\\","delimiter":";"})"));
  EXPECT_EQ(page.eval("window.__SHELL_INTERNALS__.__SHELL_PATTERN__"), json::parse(R"({"pattern":"brownfield"})"));
  EXPECT_EQ(page.eval("Object.isFrozen(window.__SHELL_INTERNALS__.__SHELL_PATTERN__)"), json::value(true));
  EXPECT_EQ(page.eval("Object.isFrozen(window.__SHELL_INTERNALS__.ipc)"), json::value(true));
  // The prototype freeze is off in this build: pages may extend Object.prototype.
  EXPECT_EQ(page.eval("Object.isFrozen(Object.prototype)"), json::value(false));
  // The C++ literal 'C:\\\\a b.png' reaches the page as the JS string C:\a b.png. The expected
  // asset URL percent-encodes ':' as %3A, '\' as %5C and the space as %20. The second call passes
  // 'ipc' as the protocol, which changes the host to ipc.localhost and leaves "x" untouched.
  EXPECT_EQ(
      page.eval(
          "[__SHELL_INTERNALS__.convertFileSrc('C:\\\\a b.png'), __SHELL_INTERNALS__.convertFileSrc('x', 'ipc')]"),
      json::parse(R"(["http://asset.localhost/C%3A%5Ca%20b.png","http://ipc.localhost/x"])"));
  EXPECT_EQ(page.eval("navigator.userAgent"), json::value("VeloMarch-App"));
  // The user agent is checked twice: once as the page sees it in navigator, and once in the
  // recorded request headers. The ASSERT guards front() against an empty list.
  ASSERT_FALSE(page.request_headers.empty());
  EXPECT_EQ(page.request_headers.front().at("User-Agent"), "VeloMarch-App");
}

TEST(InjectedValues, PrototypeFreezeRunsFirstWhenSwitchedOn) {
  InjectionSettings settings;
  settings.freeze_prototype = true;
  BridgePage page(settings);
  page.load();
  EXPECT_EQ(page.eval("Object.isFrozen(Object.prototype)"), json::value(true));
  // invoke still being a function after the freeze shows the remaining injected scripts ran, and
  // did not fail, once Object.prototype was frozen.
  EXPECT_EQ(page.eval("typeof window.__SHELL_INTERNALS__.invoke"), json::value("function"));
}

TEST(InvokeKey, IsNotReachableFromAnyGlobal) {
  InjectionSettings settings;
  BridgePage page(settings);
  page.load();
  // The key does reach the native side with every call...
  page.eval("__SHELL_INTERNALS__.invoke('probe')");
  // last() returns nullptr when no call with that command was recorded; the ASSERT keeps the
  // dereference on the next line from running in that case.
  ASSERT_NE(page.native().last("probe"), nullptr);
  EXPECT_EQ(page.native().last("probe")->invoke_key, settings.invoke_key);
  // ...but nothing the page can walk to holds it, in the page's scripts' sources included.
  EXPECT_EQ(page.eval(std::string("(") + kFindKeyScript + ")(" + json_quote(settings.invoke_key) + ")"), json::array{});
  // The walk does find a string that is reachable, so an empty result means something.
  page.eval("window.someGlobal = { nested: new Map([['k', 'has " + settings.invoke_key.substr(0, 5) + " in it']]) }");
  // The expected path names the Map entry as "[value]", so the walk reports where in a Map the
  // string sits, not just the owning global.
  EXPECT_EQ(page.eval(std::string("(") + kFindKeyScript + ")(" + json_quote(settings.invoke_key.substr(0, 5)) + ")"),
            json::array{"window.someGlobal.nested[value]"});
}

TEST(Reload, GivesFreshGlobals) {
  BridgePage page;
  page.load();
  // The trailing `true` gives eval a plain value to return. transformCallback registers one entry
  // in callbacks, which the next line counts.
  page.eval("window.leftOver = 1; window.__SHELL_INTERNALS__.transformCallback(() => {}); true");
  EXPECT_EQ(page.eval("window.__SHELL_INTERNALS__.callbacks.size"), json::value(1));
  // After reload(), the page-set global is gone and callbacks is empty again. Together these show
  // the injected objects were rebuilt, not carried over.
  page.reload();
  EXPECT_EQ(page.eval("typeof window.leftOver"), json::value("undefined"));
  EXPECT_EQ(page.eval("window.__SHELL_INTERNALS__.callbacks.size"), json::value(0));
  // The listener registry object only appears once a listener is registered, so after a fresh load
  // it is undefined.
  EXPECT_EQ(page.eval("typeof window.__internal_unstable_listeners_object_id__"), json::value("undefined"));
  EXPECT_EQ(page.eval("window.isShell && typeof window.__SHELL__.core.invoke"), json::value("function"));
  EXPECT_EQ(page.eval("navigator.userAgent"), json::value("VeloMarch-App"));
}

}  // namespace
}  // namespace velomarch::browser_test
