#include "host/devhost/dev_host.hpp"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "config/application_context.hpp"
#include "host/app_commands.hpp"
#include "host/startup.hpp"
#include "platform/chromium/dev_server_proxy.hpp"
#include "platform/chromium/folder_server.hpp"
#include "platform/chromium/folder_watcher.hpp"
#include "platform/chromium/xdg_folder_paths.hpp"

namespace velomarch::chromium {

// The application's windows as Chromium pages: each page is served the service's files as the
// options say, and opens its first address when the host starts.
class DevHost::Pages final : public host::WindowPlatform {
 public:
  Pages(ChromiumBrowser& browser, DevHostOptions options, DevHost& host)
      : browser_(browser), options_(std::move(options)), host_(host) {}

  const DevHostOptions& options() const { return options_; }

  Result<std::shared_ptr<shell::Window>> make_window(const WindowRecord& record, host::WindowWiring) override {
    PageSettings settings;
    if (record.user_agent) settings.user_agent = *record.user_agent;
    settings.color_scheme = options_.color_scheme;
    settings.width = static_cast<int>(record.width);
    settings.height = static_cast<int>(record.height);
    auto page = browser_.open_page(settings);
    if (options_.console) page->on_console(options_.console);
    for (auto& [pattern, handler] : options_.routes) page->intercept(pattern, handler);
    serve(*page);
    pages_[record.label] = page;
    return std::shared_ptr<shell::Window>(std::make_shared<ChromiumWindow>(page, record));
  }

  Result<std::shared_ptr<shell::Webview>> make_webview(shell::Window& window, const WindowRecord& record) override {
    return std::shared_ptr<shell::Webview>(std::make_shared<ChromiumWebview>(pages_.at(window.label()), record.label,
                                                                             record.label, record.use_https_scheme));
  }

  // The address is opened by start(), once the caller has hooked in.
  Status open_page(shell::Webview& webview, const Url& address) override {
    // One window in this application; the first one is the one the host watches.
    if (!host_.page_) {
      host_.page_ = pages_.at(webview.window_label());
      host_.page_address_ = address;
    }
    return {};
  }

 private:
  void serve(ChromiumPage& page) {
    const auto& frontend = host_.app_->context().config.build.frontend_address;
    if (!frontend) return;
    const std::string origin = origin_text(frontend->origin());
    if (options_.serve_dir) {
      const auto root = *options_.serve_dir;
      page.intercept(origin + "/*", [root](InterceptedRequest request, InterceptResponder responder) {
        responder.respond(serve_from_folder(root, request.url));
      });
    } else if (options_.dev_server) {
      auto& proxy = host_.proxy_;
      if (!proxy) proxy = std::make_shared<DevServerProxy>(*options_.dev_server, origin, options_.notice);
      page.add_document_script(websocket_rewrite_script(frontend->origin().host, *options_.dev_server));
      page.intercept(origin + "/*", [proxy](InterceptedRequest request, InterceptResponder responder) {
        proxy->handle(std::move(request), std::move(responder));
      });
      page.on_response([proxy](InterceptedRequest request, InterceptResponder responder) {
        proxy->handle_response(std::move(request), std::move(responder));
      });
    }
  }

  ChromiumBrowser& browser_;
  DevHostOptions options_;
  DevHost& host_;
  std::map<std::string, std::shared_ptr<ChromiumPage>, std::less<>> pages_;
};

std::vector<std::string> registered_command_keys() {
  TaskLoop loop;
  auto built = host::build_product(host::product_builder(nullptr), build_application_context(PageAssetTable{}), loop,
                                   {.worker_threads = 1, .path_platform = xdg_folder_paths()});
  if (!built) throw std::runtime_error(built.error());
  std::vector<std::string> keys(std::begin(kAppCommandNames), std::end(kAppCommandNames));
  for (const auto& extension : built.value()->extensions()) {
    if (const auto* commands = dynamic_cast<const shell::CommandExtension*>(extension.get())) {
      for (const auto& name : commands->command_names()) keys.push_back("plugin:" + extension->name() + "|" + name);
    }
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

DevHost::DevHost(ChromiumBrowser& browser, DevHostOptions options) {
  auto built = host::build_product(host::product_builder(nullptr, std::move(options.app_commands)),
                                   build_application_context(PageAssetTable{}), browser.loop(),
                                   {.worker_threads = options.worker_threads, .path_platform = xdg_folder_paths()});
  if (!built) throw std::runtime_error(built.error());
  app_ = std::move(built).value();
  menus_ = std::make_shared<DevhostMenus>(std::move(options.menu_output));
  app_->state().manage(std::static_pointer_cast<modules::MenuPlatform>(menus_));

  pages_ = std::make_unique<Pages>(browser, std::move(options), *this);
  if (auto opened = host::open_configured_windows(*app_, *pages_); !opened) throw std::runtime_error(opened.error());
  if (!page_) throw std::runtime_error("Failed to setup app: no window to create");
  if (const DevHostOptions& options = pages_->options(); options.serve_dir && options.reload_on_change) {
    std::weak_ptr<ChromiumPage> weak = page_;
    TaskLoop* loop = &browser.loop();
    watcher_ = std::make_unique<FolderWatcher>(*options.serve_dir, [weak, loop] {
      loop->post([weak] {
        if (auto page = weak.lock(); page && !page->closed()) page->reload();
      });
    });
  }
}

DevHost::~DevHost() {
  watcher_.reset();
  if (page_ && !page_->closed()) page_->close();
}

void DevHost::start() { page_->navigate(page_address_.text()); }

void DevHost::on_closed(std::function<void()> handler) { page_->on_closed(std::move(handler)); }

}  // namespace velomarch::chromium
