// The full page API's wire contract: each wrapper sends the command key of the permission set and
// the argument keys the native modules read, and turns replies into the page API's shapes.
#include <gtest/gtest.h>

#include "case_name.hpp"
#include "support/bridge_page.hpp"

namespace velomarch::browser_test {
namespace {

// One wrapper check: the page expression to run, the percent-encoded command key the native side
// should record, and the JSON argument object it should receive.
struct WrapperCase {
  const char* call;  // page expression
  const char* cmd;   // as sent (percent-encoded)
  const char* args;  // JSON of the argument object
};

class PageApiWrapper : public ::testing::TestWithParam<WrapperCase> {};

TEST_P(PageApiWrapper, SendsTheCommandKeyAndArguments) {
  const WrapperCase& c = GetParam();
  BridgePage page;
  // Every call is answered with JSON null so each wrapper's promise settles. The script's
  // try/catch also lets a wrapper that rejects or throws on that null still complete.
  page.native().answer = [](const SeenCall&) { return wire::CallOutcome::ok_json("null"); };
  page.load();
  page.eval(std::string("(async () => { try { await ") + c.call + "; } catch (_) {} return true; })()");
  // Only the first recorded call is compared, so each case's expression must make its wrapper's
  // command the first call it sends.
  ASSERT_FALSE(page.native().calls.empty()) << c.call;
  const SeenCall& call = page.native().calls.front();
  EXPECT_EQ(call.cmd, c.cmd) << c.call;
  // The payload is compared as parsed JSON, so key order in c.args does not matter, but every key
  // and value must match.
  EXPECT_EQ(call.payload, json::parse(c.args)) << c.call;
}

// Joins string literals into the wire form of "plugin:<extension>|<command>", with ':' as %3A and
// '|' as %7C. For example, ENC("app", "version") gives "plugin%3Aapp%7Cversion". Both arguments
// must be string literals for the concatenation to compile.
#define ENC(extension, command) "plugin%3A" extension "%7C" command

INSTANTIATE_TEST_SUITE_P(
    Wrappers, PageApiWrapper,
    ::testing::Values(
        WrapperCase{"__SHELL__.app.getVersion()", ENC("app", "version"), "{}"},
        WrapperCase{"__SHELL__.app.getName()", ENC("app", "name"), "{}"},
        WrapperCase{"__SHELL__.app.getIdentifier()", ENC("app", "identifier"), "{}"},
        WrapperCase{"__SHELL__.app.getShellVersion()", ENC("app", "shell_version"), "{}"},
        WrapperCase{"__SHELL__.app.getBundleType()", ENC("app", "bundle_type"), "{}"},
        WrapperCase{"__SHELL__.app.supportsMultipleWindows()", ENC("app", "supports_multiple_windows"), "{}"},
        WrapperCase{"__SHELL__.window.getCurrentWindow().title()", ENC("window", "title"), R"({"label":"main"})"},
        WrapperCase{"__SHELL__.window.getCurrentWindow().innerSize()", ENC("window", "inner_size"),
                    R"({"label":"main"})"},
        WrapperCase{"__SHELL__.window.getCurrentWindow().isMaximized()", ENC("window", "is_maximized"),
                    R"({"label":"main"})"},
        WrapperCase{"__SHELL__.window.getCurrentWindow().scaleFactor()", ENC("window", "scale_factor"),
                    R"({"label":"main"})"},
        WrapperCase{"__SHELL__.window.getCurrentWindow().theme()", ENC("window", "theme"), R"({"label":"main"})"},
        WrapperCase{"__SHELL__.window.getCurrentWindow().setTitle('t')", ENC("window", "set_title"),
                    R"({"label":"main","value":"t"})"},
        WrapperCase{"__SHELL__.window.getCurrentWindow().setSize(new __SHELL__.dpi.LogicalSize(2, 3))",
                    ENC("window", "set_size"), R"({"label":"main","value":{"Logical":{"width":2,"height":3}}})"},
        WrapperCase{"__SHELL__.window.getAllWindows()", ENC("window", "get_all_windows"), "{}"},
        WrapperCase{"__SHELL__.window.currentMonitor()", ENC("window", "current_monitor"), "{}"},
        WrapperCase{"__SHELL__.window.monitorFromPoint(5, 6)", ENC("window", "monitor_from_point"), R"({"x":5,"y":6})"},
        WrapperCase{"__SHELL__.window.cursorPosition()", ENC("window", "cursor_position"), "{}"},
        WrapperCase{"__SHELL__.webview.getAllWebviews()", ENC("webview", "get_all_webviews"), "{}"},
        WrapperCase{"__SHELL__.webview.getCurrentWebview().size()", ENC("webview", "webview_size"),
                    R"({"label":"main"})"},
        WrapperCase{"__SHELL__.webview.getCurrentWebview().position()", ENC("webview", "webview_position"),
                    R"({"label":"main"})"},
        WrapperCase{"__SHELL__.webviewWindow.getCurrentWebviewWindow().position()", ENC("webview", "webview_position"),
                    R"({"label":"main"})"},
        WrapperCase{"__SHELL__.path.appLogDir()", ENC("path", "resolve_directory"), R"({"directory":17})"},
        WrapperCase{"__SHELL__.path.resolveResource('../a.txt')", ENC("path", "resolve_directory"),
                    R"({"directory":11,"path":"../a.txt"})"},
        WrapperCase{"__SHELL__.path.join('a', 'b')", ENC("path", "join"), R"({"paths":["a","b"]})"},
        WrapperCase{"__SHELL__.path.basename('a.txt', '.txt')", ENC("path", "basename"),
                    R"({"path":"a.txt","ext":".txt"})"},
        WrapperCase{"__SHELL__.path.isAbsolute('C:\\\\x')", ENC("path", "is_absolute"), R"({"path":"C:\\x"})"},
        WrapperCase{"__SHELL__.image.Image.new(new Uint8Array([1, 2, 3, 4]), 1, 1)", ENC("image", "new"),
                    R"({"rgba":[1,2,3,4],"width":1,"height":1})"},
        WrapperCase{"new __SHELL__.image.Image(9).size()", ENC("image", "size"), R"({"rid":9})"},
        WrapperCase{"new __SHELL__.core.Resource(4).close()", ENC("resources", "close"), R"({"rid":4})"},
        WrapperCase{"__SHELL__.menu.Menu.default()", ENC("menu", "create_default"), "{}"},
        WrapperCase{"new __SHELL__.menu.CheckMenuItem(3, 'c').setChecked(true)", ENC("menu", "set_checked"),
                    R"({"rid":3,"checked":true})"},
        WrapperCase{"new __SHELL__.menu.Menu(1, 'm').append(new __SHELL__.menu.MenuItem(2, 'i'))",
                    ENC("menu", "append"), R"({"rid":1,"kind":"Menu","items":[[2,"MenuItem"]]})"},
        WrapperCase{"new __SHELL__.menu.Submenu(5, 's').setText('x')", ENC("menu", "set_text"),
                    R"({"rid":5,"kind":"Submenu","text":"x"})"},
        WrapperCase{"__SHELL__.tray.TrayIcon.getById('t')", ENC("tray", "get_by_id"), R"({"id":"t"})"},
        WrapperCase{"__SHELL__.event.emit('e', 1)", ENC("event", "emit"), R"({"event":"e","payload":1})"},
        WrapperCase{"__SHELL__.opener.openUrl('https://example.com/')", ENC("opener", "open_url"),
                    R"({"url":"https://example.com/"})"},
        WrapperCase{"__SHELL__.opener.openUrl('https://example.com/', 'firefox')", ENC("opener", "open_url"),
                    R"({"url":"https://example.com/","with":"firefox"})"},
        WrapperCase{"__SHELL__.opener.revealItemInDir('C:\\\\a.txt')", ENC("opener", "reveal_item_in_dir"),
                    R"({"paths":["C:\\a.txt"]})"},
        WrapperCase{"__SHELL__.core.checkPermissions('opener')", ENC("opener", "check_permissions"), "{}"}),
    case_names::by([](const WrapperCase& c) {
      // Strips every "__SHELL__." (10 characters, hence erase(at, 10)) so names stay short. For
      // example, "__SHELL__.app.getVersion()" becomes "app.getVersion()" before case_names::by
      // handles it.
      std::string call = c.call;
      for (std::size_t at; (at = call.find("__SHELL__.")) != std::string::npos;) call.erase(at, 10);
      return call;
    }));

TEST(PageApi, ChannelsAndRepliesTakeThePageApisShapes) {
  BridgePage page;
  // Answers by command: listener registration, an inner size of 1536x1152, and one webview on
  // window "main". Every other command gets null.
  page.native().answer = [](const SeenCall& call) -> std::optional<wire::CallOutcome> {
    if (call.cmd == ENC("app", "register_listener")) return wire::CallOutcome::ok_json("null");
    if (call.cmd == ENC("window", "inner_size")) return wire::CallOutcome::ok_json(R"({"width":1536,"height":1152})");
    if (call.cmd == ENC("webview", "get_all_webviews"))
      return wire::CallOutcome::ok_json(R"([{"label":"main","windowLabel":"main"}])");
    return wire::CallOutcome::ok_json("null");
  };
  page.load();
  // A channel travels as its wire text, and its messages reach the listener.
  page.eval(
      "window.got = []; __SHELL__.core.addPluginListener('app', 'back-button', (m) => got.push(m))"
      ".then((l) => { window.listener = l; return true; })");
  const SeenCall* registration = page.native().last(ENC("app", "register_listener"));
  ASSERT_NE(registration, nullptr);
  const std::string handler(registration->payload.at("handler").as_string());
  // The channel travels as "__CHANNEL__:" followed by its numeric id. The prefix is 12 characters,
  // which is why substr(12) below yields the bare id.
  ASSERT_TRUE(handler.starts_with("__CHANNEL__:"));
  // Delivers one envelope with index 0 straight to the channel's callback id. The listener
  // receives only the message field, as the next check shows.
  page.eval("__SHELL_INTERNALS__.runCallback(" + handler.substr(12) + ", { message: 'back', index: 0 }); true");
  EXPECT_EQ(page.eval("got"), json::parse(R"(["back"])"));
  page.eval("window.listener.unregister()");
  // Unregistering sends remove_listener with the event name and the channel id as a number, parsed
  // back from the handler text with std::stoul.
  EXPECT_EQ(page.native().last(ENC("app", "remove_listener"))->payload,
            (json::object{{"event", "back-button"}, {"channelId", std::stoul(handler.substr(12))}}));

  // The physical size from the native side stays "Physical". toLogical(1.5) divides by the scale:
  // 1536 / 1.5 = 1024.
  EXPECT_EQ(page.eval("__SHELL__.window.getCurrentWindow().innerSize().then((s) => [s.type, s.width, s.height, "
                      "s.toLogical(1.5).width])"),
            json::parse(R"(["Physical",1536,1152,1024])"));
  // Each webview entry from the reply becomes an object whose window is resolved from windowLabel.
  EXPECT_EQ(page.eval("__SHELL__.webview.getAllWebviews().then((all) => all.map((w) => [w.label, w.window.label]))"),
            json::parse(R"([["main","main"]])"));
  // These values come from the page API alone, with no native round trip. The path separator and
  // delimiter match those injected into the plugins' path globals.
  EXPECT_EQ(page.eval("[__SHELL__.path.sep(), __SHELL__.path.delimiter(), __SHELL__.core.isShell(), "
                      "__SHELL__.core.SERIALIZE_TO_IPC_FN, __SHELL__.event.ShellEvent.WINDOW_RESIZED]"),
            json::parse(R"(["\\",";",true,"__SHELL_TO_IPC_KEY__","shell://resize"])"));
}

TEST(PageApi, MocksAnswerInsteadOfTheBridge) {
  BridgePage page;
  page.load();
  // mockIPC's handler receives the command unencoded ("plugin:app|name") with its argument object.
  // mockWindows makes its first label the current window and lists all given labels.
  EXPECT_EQ(page.eval("__SHELL__.mocks.mockIPC((cmd, args) => [cmd, args]);"
                      "__SHELL__.mocks.mockWindows('second', 'main');"
                      "Promise.all([__SHELL__.app.getName(), __SHELL__.window.getCurrentWindow().label,"
                      "  __SHELL__.window.getAllWindows().then((w) => w.map((x) => x.label))])"),
            json::parse(R"([["plugin:app|name",{}],"second",["second","main"]])"));
  // With mocks installed, none of the three calls reached the native side.
  EXPECT_TRUE(page.native().calls.empty());
  page.eval("__SHELL__.mocks.clearMocks(); __SHELL__.app.getName()");
  // After clearMocks the next getName goes to the bridge again, giving exactly one recorded call.
  EXPECT_EQ(page.native().calls.size(), 1u);
}

}  // namespace
}  // namespace velomarch::browser_test
