#include "host/startup.hpp"

#include <string>
#include <vector>

#include "bridge/event_bus.hpp"
#include "bridge/webview_setup.hpp"
#include "bridge/window_events.hpp"
#include "host/app_commands.hpp"
#include "opener/opener_extension.hpp"

namespace velomarch::host {
namespace {

std::string setup_failure(const std::string& text) { return "Failed to setup app: " + text; }

// One window of the configuration: the native window wired to the event bus, then its webview set
// up for the bridge, then its page.
Status open_window(modules::BuiltApplication& app, WindowPlatform& platform, const WindowRecord& record) {
  const std::shared_ptr<bridge::EventBus>& bus = app.services().events;
  const std::string label = record.label;
  WindowWiring wiring;
  wiring.events = [bus, &app, label](std::string_view event, json::value payload) {
    bridge::emit_window_event(*bus, app.webviews(), label, event, payload);
  };
  // Let go of the window once its own procedure has returned.
  wiring.destroyed = [&app, &platform, label] {
    app.loop().post_to_loop([&app, &platform, label] {
      if (close_window(app, label)) platform.last_window_closed();
    });
  };
  auto window = platform.make_window(record, std::move(wiring));
  if (!window) return Error{window.error()};
  window.value()->on_close_requested([bus, label] { return bus->on_close_requested(label); });
  app.windows().add(window.value());
  bridge::announce_window_created(*bus, label);

  auto webview = platform.make_webview(*window.value(), record);
  if (!webview) return Error{webview.error()};
  // A window closed before its webview exists just ends: no webview, and no fatal error.
  if (!webview.value()) return {};
  bridge::prepare_webview(app, app.services(), webview.value(), {record.use_https_scheme, {}});
  return platform.open_page(*webview.value(), resolve_page_address(record.url, record.use_https_scheme,
                                                                   app.context().config.build.frontend_address));
}

}  // namespace

shell::ApplicationBuilder product_builder(std::shared_ptr<opener::OpenerPlatform> opener,
                                          bridge::AppCommandRunner commands) {
  shell::ApplicationBuilder builder;
  builder.register_extension(
      opener::make_opener_extension({.intercept_link_clicks = true, .platform = std::move(opener)}));
  builder.set_command_handler(
      bridge::app_command_handler(commands ? std::move(commands) : bridge::AppCommandRunner(run_app_command)));
  return builder;
}

Result<std::unique_ptr<modules::BuiltApplication>> build_product(shell::ApplicationBuilder&& builder,
                                                                 ApplicationContext context, shell::EventLoop& loop,
                                                                 const modules::BuildOptions& options) {
  auto built = modules::build_application(std::move(builder), std::move(context), loop, options);
  if (!built) return Error{"error while running the application: " + built.error()};
  return built;
}

Status open_configured_windows(modules::BuiltApplication& app, WindowPlatform& platform) {
  VELOMARCH_ASSERT_LOOP_THREAD(app.loop());
  for (const WindowRecord& record : app.context().config.app.windows) {
    if (!record.create) continue;
    if (auto s = open_window(app, platform, record); !s) return Error{setup_failure(s.error())};
  }
  return {};
}

bool close_window(modules::BuiltApplication& app, std::string_view label) {
  VELOMARCH_ASSERT_LOOP_THREAD(app.loop());
  const std::shared_ptr<bridge::EventBus>& bus = app.services().events;
  for (const auto& webview : app.webviews().all()) {
    if (webview->window_label() != label) continue;
    app.webviews().remove(webview->label());
    // Listeners and a held-open close request of the closed pages would otherwise stay for good.
    bus->forget_webview(webview->label());
  }
  app.windows().remove(label);
  return app.windows().all().empty();
}

void notify_exit(shell::Application& app) {
  VELOMARCH_ASSERT_LOOP_THREAD(app.loop());
  for (const auto& extension : app.extensions()) extension->on_exit(app);
}

}  // namespace velomarch::host
