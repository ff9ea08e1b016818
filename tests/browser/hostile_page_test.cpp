// Pages that attack the bridge from their own scripts: setters on Object.prototype, replaced
// built-ins, serialiser hooks on shared prototypes, hooks that throw. Whatever they do, the invoke
// key never reaches their code and ordinary calls still work, on both transports.
#include <gtest/gtest.h>

#include <memory>

#include "bridge/event_bus.hpp"
#include "host/app_commands.hpp"
#include "support/app_page.hpp"
#include "support/page_probes.hpp"

namespace velomarch::browser_test {
namespace {

// The page's own first script. Every hook records all it is handed (arguments, `this`, and the
// receivers and functions of the frames below it, through V8's stack-trace hook) as text in
// window.__seen; with `throws` the hooks that may throw do so after recording.
constexpr const char* kHostileScript = R"JS(
(() => {
  const throws = __THROWS__;
  const seen = [];
  Object.defineProperty(window, '__seen', { value: seen });
  const stringify = JSON.stringify;
  const toSource = Function.prototype.toString;
  const call = Function.prototype.call.bind(Function.prototype.call);
  const headersForEach = Headers.prototype.forEach;
  const mapForEach = Map.prototype.forEach;
  const ownKeys = Reflect.ownKeys;
  const describe = Object.getOwnPropertyDescriptor;
  const define = Object.defineProperty;
  const toText = String;
  const push = (text) => { seen[seen.length] = toText(text); };
  const visited = new WeakSet();
  const look = (value, depth) => {
    if (typeof value === 'string') return push(value);
    if (value === null || (typeof value !== 'object' && typeof value !== 'function') || depth > 5) return;
    if (visited.has(value)) return;
    visited.add(value);
    if (typeof value === 'function') { try { push(call(toSource, value)); } catch (_) {} }
    try { call(headersForEach, value, (v, k) => { push(k); push(v); }); } catch (_) {}
    try { call(mapForEach, value, (v, k) => { look(k, depth + 1); look(v, depth + 1); }); } catch (_) {}
    try { push(stringify(value)); } catch (_) {}
    let names = [];
    try { names = ownKeys(value); } catch (_) {}
    for (const name of names) {
      let d;
      try { d = describe(value, name); } catch (_) { continue; }
      if (!d) continue;
      push(toText(name));
      if ('value' in d) look(d.value, depth + 1); else { look(d.get, depth + 1); look(d.set, depth + 1); }
    }
  };
  // Sloppy frames give their receiver and function here; the bridge's are strict and give none.
  Error.prepareStackTrace = (error, frames) => {
    for (const frame of frames) { look(frame.getThis(), 0); look(frame.getFunction(), 0); }
    return 'stack';
  };
  const record = (self, args) => {
    look(self, 0);
    for (let i = 0; i < args.length; i++) look(args[i], 0);
    void new Error('probe').stack;
  };
  const hook = (holder, name, mayThrow) => {
    const original = holder[name];
    define(holder, name, { configurable: true, writable: true, value: function (...args) {
      record(this, args);
      if (throws && mayThrow) throw new Error('hostile ' + name);
      return original.apply(this, args);
    } });
  };
  const hookGetter = (holder, name) => {
    const original = describe(holder, name).get;
    define(holder, name, { configurable: true, get() {
      record(this, []);
      if (throws) throw new Error('hostile ' + name);
      return call(original, this);
    } });
  };
  for (const name of ['Shell-Invoke-Key', 'shell-invoke-key', '__SHELL_INVOKE_KEY__', 'headers', 'body']) {
    define(Object.prototype, name, { configurable: true, get() { record(this, []); return undefined; }, set(v) {
      record(this, [v]);
      if (throws) throw new Error('hostile setter');
      define(this, name, { value: v, writable: true, enumerable: true, configurable: true });
    } });
  }
  define(Object.prototype, '__SHELL_TO_IPC_KEY__', { configurable: true, writable: true, value: function () {
    record(this, []);
    if (throws) throw new Error('hostile serialiser hook');
    return 'hijacked';
  } });
  hook(JSON, 'stringify', true);
  hook(JSON, 'parse', true);
  hook(Headers.prototype, 'append', true);
  hook(Headers.prototype, 'set', true);
  hook(Headers.prototype, 'get', true);
  hookGetter(Response.prototype, 'headers');
  hook(Response.prototype, 'text', true);
  hook(Response.prototype, 'json', true);
  hook(Response.prototype, 'arrayBuffer', true);
  hook(Function.prototype, 'toString', true);
  hook(Object, 'assign', true);
  hook(Object, 'entries', true);
  hook(Object, 'keys', true);
  hook(Object, 'fromEntries', true);
  hook(Array, 'from', true);
  hook(Array, 'isArray', true);
  hook(ArrayBuffer, 'isView', true);
  hook(String.prototype, 'slice', true);
  hook(String.prototype, 'split', true);
  hook(String.prototype, 'toLowerCase', true);
  hook(window, 'fetch', true);
  hook(window, 'encodeURIComponent', true);
  hook(window, 'String', false);
  hook(Map.prototype, 'get', false);
  hook(Map.prototype, 'set', false);
  hook(Promise.prototype, 'then', false);
  hook(console, 'warn', false);
  hook(console, 'error', false);
  hook(Object, 'defineProperty', true);
  if (!throws) {
    // Runs before the bridge's replacer, as every toJSON does: sees only the values it is on.
    define(Object.prototype, 'toJSON', { configurable: true, writable: true, value: function () {
      record(this, []);
      return this;
    } });
  }
})();
)JS";

std::string hostile_script(bool throws) {
  std::string script = kHostileScript;
  script.replace(script.find("__THROWS__"), 10, throws ? "true" : "false");
  return script;
}

std::string greeting_for(std::string_view name) {
  const auto outcome = run_app_command("greet", json::value(json::object{{"name", name}}));
  return std::get<wire::CallOutcome::JsonSuccess>(outcome->value).json_text;
}

// Like settled(), using nothing the hostile page replaced.
std::string settle(const std::string& promise) {
  return "(" + promise +
         ").then((value) => ({ resolved: value instanceof ArrayBuffer ? [...new Uint8Array(value)] : value }), "
         "(failure) => ({ rejected: failure }))";
}

// True when some text a hook was handed holds the key, or anything reachable from a global does.
bool key_reached_the_page(AppPage& app) {
  const std::string key = json_quote(app.invoke_key());
  const json::value in_hooks = app.eval("window.__seen.some((text) => text.indexOf(" + key + ") >= 0)");
  const json::value reachable = app.eval(std::string("(") + kFindKeyScript + ")(" + key + ")");
  EXPECT_EQ(reachable, json::array{});
  // An evaluation that did not finish has failed the test already; it is not a key found.
  return in_hooks == json::value(true) || (reachable.is_array() && !reachable.as_array().empty());
}

struct HostileCase {
  const char* name;
  bool message_transport;
  bool throws;
};

class HostilePage : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostilePage, NeverSeesTheKeyAndItsCallsStillWork) {
  const HostileCase& c = GetParam();
  AppPage app({.block_custom_scheme = c.message_transport, .page_script = hostile_script(c.throws)});
  app.load();
  // Calls through the internals and through the page API, replies inline and over a channel.
  EXPECT_EQ(app.eval(settle("__SHELL_INTERNALS__.invoke('greet', { name: 'Ada' })")),
            json::parse("{\"resolved\":" + greeting_for("Ada") + "}"));
  EXPECT_EQ(app.eval(settle("__SHELL__.core.invoke('greet', { name: 'Bob' }, { headers: { 'X-Extra': 'yes' } })")),
            json::parse("{\"resolved\":" + greeting_for("Bob") + "}"));
  // Large replies on the message transport are read with the page's JSON.parse, which a throwing
  // page has broken for itself.
  if (!c.throws || !c.message_transport) {
    EXPECT_EQ(app.eval("__SHELL_INTERNALS__.invoke('test_json', { size: 20000, kind: 'array' }).then((v) => v.length)"),
              json::value(1));
  }
  EXPECT_EQ(app.eval(settle("__SHELL_INTERNALS__.invoke('test_bytes', { size: 3 })")),
            json::parse(R"({"resolved":[0,1,2]})"));
  if (!c.throws) {
    // The page's hooks did run, on what is the page's own.
    EXPECT_EQ(app.eval("window.__seen.some((text) => text.indexOf('Ada') >= 0)"), json::value(true));
    // Events need the page's own Object.defineProperty, which this page left working.
    EXPECT_EQ(app.eval("new Promise((resolve) => __SHELL__.event.listen('tick', (e) => resolve(e.payload))"
                       ".then(() => __SHELL__.event.emit('tick', 7)))"),
              json::value(7));
  }
  EXPECT_EQ(app.console_has("warning", "custom protocol failed"), c.message_transport);
  EXPECT_FALSE(key_reached_the_page(app));
}

INSTANTIATE_TEST_SUITE_P(Pages, HostilePage,
                         ::testing::Values(HostileCase{"CustomScheme", false, false},
                                           HostileCase{"CustomSchemeThrowing", false, true},
                                           HostileCase{"MessageTransport", true, false},
                                           HostileCase{"MessageTransportThrowing", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A hook on a prototype every object shares is no class's own: the payload goes out as it is.
TEST(HostilePage, SerialiserHooksOnSharedPrototypesAreNotHonoured) {
  AppPage app({.page_script = hostile_script(false)});
  app.load();
  EXPECT_EQ(app.eval(settle("__SHELL_INTERNALS__.invoke('greet', { name: 'Ada' })")),
            json::parse("{\"resolved\":" + greeting_for("Ada") + "}"));
  // A class of the page's own still has its hook honoured.
  EXPECT_EQ(app.eval(settle("__SHELL_INTERNALS__.invoke('greet', { name: new (class {"
                            "  __SHELL_TO_IPC_KEY__() { return 'Own'; } })() })")),
            json::parse("{\"resolved\":" + greeting_for("Own") + "}"));
}

// The page's own security policy blocks the custom scheme, so every call and the fetch of parked
// replies goes over the message transport, past an inherited toJSON and serialiser hook.
TEST(HostilePage, ForcedOntoTheMessageTransportByItsOwnPolicyNeverSeesTheKey) {
  AppPage app({.content_security_policy = "connect-src 'self'", .page_script = hostile_script(false)});
  app.load();
  EXPECT_EQ(app.eval(settle("__SHELL_INTERNALS__.invoke('greet', { name: 'Ada' })")),
            json::parse("{\"resolved\":" + greeting_for("Ada") + "}"));
  EXPECT_EQ(
      app.eval("__SHELL_INTERNALS__.invoke('test_json', { size: 20000, kind: 'object' }).then((v) => typeof v.s)"),
      json::value("string"));
  EXPECT_TRUE(app.console_has("warning", "custom protocol failed"));
  EXPECT_EQ(app.requests_to("http://ipc.localhost/"), 0u);
  EXPECT_FALSE(key_reached_the_page(app));
}

// A page that replaces chrome.webview after the bridge took it sees none of the bridge's messages.
TEST(HostilePage, AReplacedMessageChannelSeesNothing) {
  AppPage app({.block_custom_scheme = true});
  app.load();
  app.eval(
      "window.__posted = []; Object.defineProperty(window.chrome, 'webview', { value: { postMessage: (m) => "
      "window.__posted.push(String(m)) } }); true");
  EXPECT_EQ(app.eval(settle("__SHELL_INTERNALS__.invoke('greet', { name: 'Ada' })")),
            json::parse("{\"resolved\":" + greeting_for("Ada") + "}"));
  EXPECT_EQ(app.eval("window.__posted.length"), json::value(0));
}

chromium::ChromiumWindow& main_window(AppPage& app) {
  return dynamic_cast<chromium::ChromiumWindow&>(*app.host().app().windows().find("main"));
}

bool holds_window(AppPage& app) { return app.host().app().services().events->prevents_close("main"); }

// The close listener of a document that is gone no longer holds the window.
TEST(CloseRequest, AReloadLetsGoOfTheOldDocumentsListener) {
  AppPage app;
  app.load();
  app.eval("__SHELL__.window.getCurrentWindow().onCloseRequested((e) => e.preventDefault())");
  EXPECT_TRUE(holds_window(app));
  app.reload();
  EXPECT_FALSE(holds_window(app));
  main_window(app).request_close();
  EXPECT_TRUE(wait_for([&] { return app.page().closed(); }));
}

TEST(CloseRequest, APageThatDoesNotPreventItClosesTheWindowThroughThePageApi) {
  AppPage app;
  app.load();
  app.eval("window.asked = 0; __SHELL__.window.getCurrentWindow().onCloseRequested(() => { window.asked++; })");
  main_window(app).request_close();
  EXPECT_TRUE(wait_for([&] { return app.page().closed(); }));
}

TEST(CloseRequest, APageThatPreventsItKeepsTheWindow) {
  AppPage app;
  app.load();
  app.eval(
      "window.asked = 0; __SHELL__.window.getCurrentWindow().onCloseRequested((e) => { window.asked++; "
      "e.preventDefault(); })");
  main_window(app).request_close();
  ASSERT_TRUE(wait_for([&] { return app.eval("window.asked") == json::value(1); }));
  // The page's answer would have come right after its handler; the window is still there.
  app.eval("new Promise((resolve) => setTimeout(resolve, 300))");
  EXPECT_FALSE(app.page().closed());
  // The page may still agree later (after asking its user, say); the window then closes.
  app.page().evaluate("__SHELL__.window.getCurrentWindow().destroy()");
  EXPECT_TRUE(wait_for([&] { return app.page().closed(); }));
}

}  // namespace
}  // namespace velomarch::browser_test
