#include "platform/windows/win32/win32_application.hpp"

#include <objbase.h>
#include <ole2.h>

#include "bridge/event_bus.hpp"
#include "bridge/window_events.hpp"
#include "modules/build_application.hpp"
#include "platform/windows/dpi.hpp"
#include "platform/windows/menu/win32_menu_platform.hpp"
#include "platform/windows/path/known_folder_paths.hpp"
#include "platform/windows/win32/win32_event_loop.hpp"
#include "platform/windows/webview2/loader.hpp"
#include "platform/windows/wide_text.hpp"

namespace velomarch::windows {
namespace {

// OLE (and with it a single-threaded COM apartment) for the main thread's whole run: WebView2 and
// the file drop target need it.
class OleScope {
 public:
  OleScope() : ok_(SUCCEEDED(OleInitialize(nullptr))) {}
  ~OleScope() {
    if (ok_) OleUninitialize();
  }

 private:
  bool ok_;
};

void set_fixed_runtime_folder(const ConfigurationRecord& config) {
  if (config.bundle.webview_install_mode != WebviewInstallMode::FixedRuntime || !config.bundle.fixed_runtime_path)
    return;
  std::wstring exe(MAX_PATH, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, exe.data(), static_cast<DWORD>(exe.size()));
  if (n == 0 || n >= exe.size()) return;  // the executable's folder is unknown: skip silently
  exe.resize(n);
  const auto slash = exe.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return;
  const std::wstring folder = exe.substr(0, slash + 1) + widen(*config.bundle.fixed_runtime_path);
  if (!SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.c_str()))
    throw FatalError("failed to set WEBVIEW2_BROWSER_EXECUTABLE_FOLDER");
}

// Opens every window the configuration creates at start-up, in order, with its webview.
void create_configured_windows(shell::Application& app, Win32EventLoop& loop, const RunHooks& hooks) {
  auto bus = app.state().get<bridge::EventBus>();
  const auto& context = app.context();
  for (const WindowRecord& record : context.config.app.windows) {
    if (!record.create) continue;
    Win32Window::Options options;
    options.record = record;
    if (context.default_window_icon) options.icon_rgba = std::span<const std::uint8_t>(*context.default_window_icon);
    const std::string label = record.label;
    options.events = [bus, &app, label](std::string_view event, json::value payload) {
      if (bus) bridge::emit_window_event(*bus, app.webviews(), label, event, payload);
    };
    // Called from the window's own procedure: let go of it once that has returned.
    options.destroyed = [&app, &loop, label] {
      loop.post_to_loop([&app, &loop, label] {
        app.webviews().remove(label);
        app.windows().remove(label);
        if (app.windows().all().empty()) loop.request_exit(0);
      });
    };
    std::shared_ptr<Win32Window> window;
    try {
      window = Win32Window::create(loop, std::move(options));
    } catch (const std::exception& e) {
      throw FatalError(std::string("Failed to setup app: ") + e.what());
    }
    if (bus) window->on_close_requested([bus, label] { return bus->on_close_requested(label); });
    app.windows().add(window);
    bridge::announce_window_created(app, label);
    if (hooks.create_webview) {
      auto webview = hooks.create_webview(app, *window, record);
      if (!webview) throw FatalError("Failed to setup app: " + webview.error());
    }
  }
}

// Native menus for the menu module, shown on this application's windows.
void install_menu_platform(shell::Application& app, Win32EventLoop& loop) {
  auto platform = Win32MenuPlatform::create(loop, [&app](const std::string& label) -> Win32Window* {
    return dynamic_cast<Win32Window*>(app.windows().find(label).get());
  });
  app.state().manage(std::static_pointer_cast<modules::MenuPlatform>(platform));
}

}  // namespace

int run_application(shell::ApplicationBuilder&& builder, ApplicationContext context, const RunHooks& hooks) {
  // Before any window exists, OLE's own hidden apartment window and the loop's message window
  // included: awareness set afterwards leaves those windows unaware.
  make_process_dpi_aware();
  OleScope ole;
  set_fixed_runtime_folder(context.config);

  // The windowing runtime, on this (the main) thread; it asks once whether a WebView2 runtime is there.
  Win32EventLoop loop;
  (void)webview2::runtime_installed();

  auto built =
      modules::build_application(std::move(builder), std::move(context), loop, {.path_platform = known_folder_paths()});
  if (!built) throw FatalError("error while running the application: " + built.error());
  std::unique_ptr<shell::Application> app = std::move(built).value();
  install_menu_platform(*app, loop);

  loop.post_to_loop([&] {
    create_configured_windows(*app, loop, hooks);
    if (hooks.on_ready) hooks.on_ready(*app);
  });
  int code = 0;
  try {
    code = loop.run();
  } catch (const FatalError&) {
    throw;
  } catch (const std::exception& e) {
    throw FatalError(std::string("error while running the application: ") + e.what());
  }
  for (const auto& extension : app->extensions()) extension->on_exit(*app);
  return code;
}

}  // namespace velomarch::windows
