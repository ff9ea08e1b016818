#pragma once
// The start-up, written once for both programs that host the application (velomarch.exe and the
// development host), in its order: the builder with the opener and the application's handler, the
// application built from the compiled-in context, then, once the loop runs, the configured windows
// with their webviews. The platform makes the native windows and webviews (WindowPlatform); the
// programs under host/windows/ and host/devhost/ add what only they do.
#include <memory>
#include <string_view>

#include "bridge/app_command_handler.hpp"
#include "config/application_context.hpp"
#include "host/window_platform.hpp"
#include "modules/build_application.hpp"
#include "opener/opener_platform.hpp"
#include "shell/application.hpp"
#include "shell/application_builder.hpp"
#include "shell/event_loop.hpp"

namespace velomarch::host {

// The builder with its defaults, the opener (link clicks intercepted, requests carried out by
// `opener`; null: every request fails) registered first, then the application's own commands
// (null `commands`: run_app_command).
shell::ApplicationBuilder product_builder(std::shared_ptr<opener::OpenerPlatform> opener,
                                          bridge::AppCommandRunner commands = {});

// Builds the application; fails with the whole fatal text ("error while running the application: ...").
VELOMARCH_LOOP_THREAD Result<std::unique_ptr<modules::BuiltApplication>> build_product(
    shell::ApplicationBuilder&& builder, ApplicationContext context, shell::EventLoop& loop,
    const modules::BuildOptions& options);

// Opens every window the configuration creates at start-up, in order, each with its webview set up
// for the bridge and opening its page. Fails with the whole fatal text ("Failed to setup app: ...").
// `platform` must outlive the application's windows.
VELOMARCH_LOOP_THREAD Status open_configured_windows(modules::BuiltApplication& app, WindowPlatform& platform);

// The window labelled `label` is gone: its webviews, and what the page's documents in them left with
// the event bus, go with it. Returns whether it was the last window.
VELOMARCH_LOOP_THREAD bool close_window(modules::BuiltApplication& app, std::string_view label);

// The loop has ended: every extension hears of the exit, in list order.
VELOMARCH_LOOP_THREAD void notify_exit(shell::Application& app);

}  // namespace velomarch::host
