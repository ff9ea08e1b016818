// The Windows start-up from "build the application" to the loop's end, with webviews faked.
#include <gtest/gtest.h>

#include "bridge/event_bus.hpp"
#include "host/windows/windows_startup.hpp"
#include "shell/application_builder.hpp"

namespace velomarch::windows {
namespace {

// Each test builds its own context from an empty asset table.
ApplicationContext context() { return build_application_context(PageAssetTable{}); }

// The factory succeeds with a null webview, so start-up opens real Win32 windows without touching
// any webview runtime.
webview2::WebviewFactory no_webview() {
  return [](shell::Application&, Win32Window&, const WindowRecord&) -> Result<std::shared_ptr<shell::Webview>> {
    return std::shared_ptr<shell::Webview>();
  };
}

TEST(Win32Application, OpensTheMainWindowAndEndsWithZeroWhenItCloses) {
  RunHooks hooks;
  hooks.create_webview = no_webview();
  std::vector<std::string> labels;
  std::vector<std::string> extensions;
  // on_ready runs once start-up has opened the windows. Closing the only window from here must end
  // run_application with 0.
  hooks.on_ready = [&](shell::Application& app) {
    for (const auto& w : app.windows().all()) labels.push_back(w->label());
    extensions = app.extensions().names();
    // The static_cast relies on this host creating every window as a Win32Window.
    static_cast<Win32Window&>(*app.windows().find("main")).request_close();
  };
  EXPECT_EQ(run_application(shell::ApplicationBuilder{}, context(), hooks), 0);
  EXPECT_EQ(labels, std::vector<std::string>{"main"});
  // The built-in extensions come in a fixed order, and the shell channel extension is last.
  EXPECT_EQ(extensions, (std::vector<std::string>{"path", "event", "window", "webview", "app", "resources", "image",
                                                  "menu", "__SHELL_CHANNEL__"}));
}

// An extension registered on the builder before run_application is listed ahead of every built-in
// one.
TEST(Win32Application, TheOpenerRegisteredFirstStaysFirst) {
  shell::ApplicationBuilder builder;
  builder.register_extension(std::make_unique<shell::CommandExtension>("opener"));
  RunHooks hooks;
  hooks.create_webview = no_webview();
  std::vector<std::string> names;
  hooks.on_ready = [&](shell::Application& app) {
    names = app.extensions().names();
    static_cast<Win32Window&>(*app.windows().find("main")).request_close();
  };
  EXPECT_EQ(run_application(std::move(builder), context(), hooks), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"opener", "path", "event", "window", "webview", "app", "resources",
                                             "image", "menu", "__SHELL_CHANNEL__"}));
}

TEST(Win32Application, ExtensionsHearOfTheExitAfterTheLastWindowClosed) {
  struct Watcher final : shell::CommandExtension {
    explicit Watcher(std::vector<std::string>& log) : CommandExtension("opener"), log_(log) {}
    // on_exit runs after the main window has closed, so the window list it sees is already empty.
    void on_exit(shell::Application& app) override {
      log_.push_back("exit with " + std::to_string(app.windows().all().size()) + " windows");
    }
    std::vector<std::string>& log_;
  };
  std::vector<std::string> log;
  shell::ApplicationBuilder builder;
  builder.register_extension(std::make_unique<Watcher>(log));
  RunHooks hooks;
  hooks.create_webview = no_webview();
  hooks.on_ready = [&](shell::Application& app) {
    log.push_back("ready");
    static_cast<Win32Window&>(*app.windows().find("main")).request_close();
  };
  EXPECT_EQ(run_application(std::move(builder), context(), hooks), 0);
  EXPECT_EQ(log, (std::vector<std::string>{"ready", "exit with 0 windows"}));
}

// A factory error aborts start-up with a FatalError. Its message is "Failed to setup app: "
// followed by the factory's own text.
TEST(Win32Application, AWebviewThatCannotBeCreatedIsFatal) {
  RunHooks hooks;
  hooks.create_webview = [](shell::Application&, Win32Window&,
                            const WindowRecord&) -> Result<std::shared_ptr<shell::Webview>> {
    return Error{"failed to create webview: no"};
  };
  try {
    run_application(shell::ApplicationBuilder{}, context(), hooks);
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Failed to setup app: failed to create webview: no");
  }
}

TEST(Win32Application, MissingRuntimeShowsTheDialogOnceThenFailsTheSetUp) {
  int dialogs = 0;
  RunHooks hooks;
  hooks.create_webview = [&](shell::Application& app, Win32Window& window, const WindowRecord& record) {
    // The real factory runs with these seams: the first reports that no runtime is present, and
    // the second counts each time the dialog would be shown.
    webview2::CreationSeams seams{[] { return false; }, [&] { ++dialogs; }};
    return webview2::webview_factory(static_cast<Win32EventLoop&>(app.loop()), seams)(app, window, record);
  };
  try {
    run_application(shell::ApplicationBuilder{}, context(), hooks);
    FAIL() << "no fatal error";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Failed to setup app: Could not find the webview runtime, make sure it is installed");
  }
  EXPECT_EQ(dialogs, 1);
}

TEST(Win32Application, APageListeningForCloseRequestsKeepsTheWindowOpen) {
  RunHooks hooks;
  hooks.create_webview = no_webview();
  bool still_open = false;
  hooks.on_ready = [&](modules::BuiltApplication& app) {
    auto bus = app.services().events;
    ASSERT_TRUE(bus);
    // Recording a listener for the close-requested event on the main webview makes WM_CLOSE go to
    // the page instead of closing the window.
    bus->record("main", "main", "shell://close-requested", bus->next_event_id(), bridge::ListenerTarget::any());
    auto& window = static_cast<Win32Window&>(*app.windows().find("main"));
    // SendMessageW runs the window procedure before it returns, so IsWindow on the next line tells
    // whether the close went through.
    SendMessageW(window.hwnd(), WM_CLOSE, 0, 0);
    still_open = IsWindow(window.hwnd()) != FALSE;
    // Without this, request_close would also be answered by the listener, and the loop would never
    // end.
    bus->forget_webview("main");
    window.request_close();  // without the listener it closes, and the loop ends
  };
  EXPECT_EQ(run_application(shell::ApplicationBuilder{}, context(), hooks), 0);
  EXPECT_TRUE(still_open);
}

}  // namespace
}  // namespace velomarch::windows
