// Process entry of velomarch.exe: the start-up sequence, from the builder to the event loop's end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "bridge/app_command_handler.hpp"
#include "config/application_context.hpp"
#include "host/app_commands.hpp"
#include "opener/opener_extension.hpp"
#include "platform/windows/app_user_model_id.hpp"
#include "platform/windows/opener/windows_opener.hpp"
#include "platform/windows/win32/context_thread.hpp"
#include "platform/windows/win32/win32_application.hpp"
#include "platform/windows/win32/win32_event_loop.hpp"
#include "platform/windows/webview2/webview_creation.hpp"
#include "shell/application_builder.hpp"

namespace {

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  ExitProcess(101);
}

int run() {
  using namespace velomarch;
  // Command-line arguments are ignored: the program reads no option of its own.
  shell::ApplicationBuilder builder;
  builder.register_extension(
      opener::make_opener_extension({.intercept_link_clicks = true, .platform = windows::make_windows_opener()}));
  builder.set_command_handler(bridge::app_command_handler(run_app_command));

  auto outcome = windows::build_context_on_thread([] { return build_application_context(PageAssetTable{}); });
  if (auto* e = std::get_if<windows::ThreadNotCreated>(&outcome)) fatal(e->message);
  if (auto* e = std::get_if<windows::BuilderFailed>(&outcome))
    fatal("building the application context failed: " + e->message);

  // Before any window and before the runtime is looked for; without it the windows still work, only
  // grouped under the exe's own id.
  (void)windows::set_app_user_model_id(std::get<ApplicationContext>(outcome).config.identifier);

  windows::RunHooks hooks;
  hooks.create_webview = [](shell::Application& app, windows::Win32Window& window, const WindowRecord& record) {
    auto& loop = static_cast<windows::Win32EventLoop&>(app.loop());
    return webview2::webview_factory(loop)(app, window, record);
  };
  return windows::run_application(std::move(builder), std::move(std::get<ApplicationContext>(outcome)), hooks);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    const int code = run();
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(code));
  } catch (const std::exception& e) {
    fatal(e.what());
  } catch (...) {
    fatal("an unknown error occurred while running the application");
  }
}
