// What a user waits for between starting the program and the page's first request: the context
// thread's work (the compiled-in context with its resolved access table), then the main thread's
// (builder, built-in extensions, bridge, the main window's webview set up and sent to the service
// address). Fake window and webview stand in for Win32 and WebView2, so these figures are the
// portable layers' share of start-up only. Report medians:
//   startup_bench --benchmark_repetitions=20 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

#include "access/permission_set.hpp"
#include "bridge/app_command_handler.hpp"
#include "bridge/webview_setup.hpp"
#include "bridge/window_events.hpp"
#include "bridge_fakes.hpp"
#include "config/application_context.hpp"
#include "host/app_commands.hpp"
#include "modules/build_application.hpp"
#include "opener/opener_extension.hpp"
#include "window_fakes.hpp"

namespace velomarch {
namespace {

// What the context-creation thread runs.
void BM_BuildContext(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(build_application_context(PageAssetTable{}));
}
BENCHMARK(BM_BuildContext)->Unit(benchmark::kMicrosecond);

// The part of it that resolves the permission set.
void BM_BuildAccessTable(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(access::build_access_table());
}
BENCHMARK(BM_BuildAccessTable)->Unit(benchmark::kMicrosecond);

struct Started {
  std::unique_ptr<modules::BuiltApplication> app;
  std::shared_ptr<testing::FakeWebview> webview;
};

// The main thread's start-up as the executable runs it, with the context already built.
Started start_application(ApplicationContext context, shell::EventLoop& loop) {
  shell::ApplicationBuilder builder;
  builder.register_extension(opener::make_opener_extension({.intercept_link_clicks = true}));
  builder.set_command_handler(bridge::app_command_handler(run_app_command));
  auto built = modules::build_application(std::move(builder), std::move(context), loop);
  if (!built) throw std::runtime_error(built.error());
  Started s{std::move(built).value(), nullptr};

  const auto& frontend = s.app->context().config.build.frontend_address;
  for (const WindowRecord& record : s.app->context().config.app.windows) {
    if (!record.create) continue;
    s.app->windows().add(std::make_shared<testing::FakeWindow>(record.label));
    bridge::announce_window_created(*s.app->services().events, record.label);
    s.webview = std::make_shared<testing::FakeWebview>(record.label, record.label);
    s.app->webviews().add(s.webview);
    bridge::prepare_webview(*s.app, s.app->services(), s.webview, {record.use_https_scheme, {}});
    s.webview->navigate(resolve_page_address(record.url, record.use_https_scheme, frontend));
  }
  return s;
}

// Includes starting the task runtime's worker threads; tearing the application down is not timed.
void BM_BuildApplicationToFirstNavigation(benchmark::State& state) {
  testing::FakeLoop loop;
  const ApplicationContext context = build_application_context(PageAssetTable{});
  for (auto _ : state) {
    Started s = start_application(context, loop);
    benchmark::DoNotOptimize(s.webview->url());
    state.PauseTiming();
    s = {};
    loop.run_posted();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildApplicationToFirstNavigation)->Unit(benchmark::kMicrosecond);

// Both, as one start-up.
void BM_StartUpToFirstNavigation(benchmark::State& state) {
  testing::FakeLoop loop;
  for (auto _ : state) {
    Started s = start_application(build_application_context(PageAssetTable{}), loop);
    benchmark::DoNotOptimize(s.webview->url());
    state.PauseTiming();
    s = {};
    loop.run_posted();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstNavigation)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velomarch
