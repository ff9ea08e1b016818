#include "host/windows/windows_startup.hpp"

#include <objbase.h>
#include <ole2.h>

#include <span>

#include "host/startup.hpp"
#include "platform/windows/dpi.hpp"
#include "platform/windows/hresult.hpp"
#include "platform/windows/menu/win32_menu_platform.hpp"
#include "platform/windows/path/known_folder_paths.hpp"
#include "platform/windows/webview2/loader.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/win32/win32_window.hpp"

namespace velomarch::windows {
namespace {

// OLE (and with it a single-threaded COM apartment) for the main thread's whole run: WebView2 and
// the file drop target need it.
class OleScope {
 public:
  OleScope() : ok_(!check_hr(OleInitialize(nullptr), "OleInitialize")) {}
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

// The application's windows as Win32 windows, their webviews from `create_webview`.
class NativeWindows final : public host::WindowPlatform {
 public:
  NativeWindows(shell::Application& app, Win32EventLoop& loop, webview2::WebviewFactory create_webview)
      : app_(app), loop_(loop), create_webview_(std::move(create_webview)) {}

  Result<std::shared_ptr<shell::Window>> make_window(const WindowRecord& record, host::WindowWiring wiring) override {
    Win32Window::Options options;
    options.record = record;
    if (const auto& icon = app_.context().default_window_icon) options.icon_rgba = std::span<const std::uint8_t>(*icon);
    options.events = std::move(wiring.events);
    options.destroyed = std::move(wiring.destroyed);
    try {
      return std::shared_ptr<shell::Window>(Win32Window::create(loop_, std::move(options)));
    } catch (const std::exception& e) {
      return Error{e.what()};
    }
  }

  Result<std::shared_ptr<shell::Webview>> make_webview(shell::Window& window, const WindowRecord& record) override {
    return create_webview_(app_, static_cast<Win32Window&>(window), record);
  }

  Status open_page(shell::Webview& webview, const Url& address) override {
    auto* wv2 = dynamic_cast<webview2::WebView2Webview*>(&webview);
    if (!wv2) {
      webview.navigate(address);
      return {};
    }
    auto window = std::dynamic_pointer_cast<Win32Window>(app_.windows().find(webview.window_label()));
    return webview2::open_first_page(*wv2, window ? window->host() : nullptr, address);
  }

  void last_window_closed() override { loop_.request_exit(0); }

 private:
  shell::Application& app_;
  Win32EventLoop& loop_;
  webview2::WebviewFactory create_webview_;
};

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
      host::build_product(std::move(builder), std::move(context), loop, {.path_platform = known_folder_paths()});
  if (!built) throw FatalError(built.error());
  std::unique_ptr<modules::BuiltApplication> app = std::move(built).value();
  install_menu_platform(*app, loop);
  NativeWindows windows(*app, loop, hooks.create_webview ? hooks.create_webview : webview2::webview_factory(loop));

  loop.post_to_loop([&] {
    if (auto opened = host::open_configured_windows(*app, windows); !opened) throw FatalError(opened.error());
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
  host::notify_exit(*app);
  return code;
}

}  // namespace velomarch::windows
