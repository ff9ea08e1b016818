#pragma once
// The application as the product starts it (host/startup.hpp: builder, opener, greet handler,
// compiled-in context, built-in extensions, the bridge, the configured windows), with its main
// window's webview in a Chromium page instead of WebView2. The development host program and the
// browser tests both run it.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/app_command_handler.hpp"
#include "modules/build_application.hpp"
#include "platform/chromium/chromium_browser.hpp"
#include "platform/chromium/chromium_webview.hpp"
#include "platform/chromium/chromium_window.hpp"
#include "platform/chromium/devhost_menus.hpp"

namespace velomarch::chromium {

struct DevHostOptions {
  // Serves this folder at the service's address.
  std::optional<std::filesystem::path> serve_dir;
  // With serve_dir: the page reloads when a file in the folder changes.
  bool reload_on_change = false;
  // The service's files come from this running dev server instead (the browser must be able to
  // reach it: LaunchOptions::reachable_origins).
  std::optional<Origin> dev_server;
  // What the developer should hear (a dev server that does not answer); any thread.
  std::function<void(const std::string&)> notice;
  ColorScheme color_scheme = ColorScheme::Light;
  ConsoleHandler console;
  // Interceptions that take precedence over the bridge's own (tests: other hosts, a blocked scheme).
  std::vector<std::pair<std::string, RequestHandler>> routes;
  // The application's command runner; tests may add commands of their own around greet.
  bridge::AppCommandRunner app_commands;
  std::size_t worker_threads = 0;
  // Where menus the page shows are written out; null: nowhere.
  DevhostMenus::Printer menu_output;
};

// Every command key the application's extensions and its own handler take, as the page writes
// them ("plugin:window|title", "greet"), sorted. Builds the application without a window.
std::vector<std::string> registered_command_keys();

class DevServerProxy;
class FolderWatcher;

class DevHost {
 public:
  // Loop thread. Throws std::runtime_error when the application cannot be built, with the text the
  // product would end with.
  DevHost(ChromiumBrowser& browser, DevHostOptions options);
  ~DevHost();
  DevHost(const DevHost&) = delete;
  DevHost& operator=(const DevHost&) = delete;

  // Loop thread: the main window opens its page address.
  void start();
  // Loop thread; runs when the main window's page has gone (its window closed).
  void on_closed(std::function<void()> handler);

  modules::BuiltApplication& app() { return *app_; }
  ChromiumPage& page() { return *page_; }
  const Url& page_address() const { return page_address_; }
  // The menus the page has shown; tests choose items through it.
  DevhostMenus& menus() { return *menus_; }

 private:
  class Pages;
  std::unique_ptr<modules::BuiltApplication> app_;
  std::unique_ptr<Pages> pages_;
  std::shared_ptr<ChromiumPage> page_;
  Url page_address_;
  std::shared_ptr<DevhostMenus> menus_;
  std::shared_ptr<DevServerProxy> proxy_;
  std::unique_ptr<FolderWatcher> watcher_;
};

}  // namespace velomarch::chromium
