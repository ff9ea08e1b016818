// The development host's figures: round trips of a small command from a page over the custom
// scheme and over the message transport, and moving a 10 MB reply to the page. These are
// Chromium-over-DevTools numbers, not WebView2's; wall-clock time, since the work is in Chromium.
#include <benchmark/benchmark.h>

#include <iostream>
#include <memory>

#include "host/app_commands.hpp"
#include "platform/chromium/dev_host.hpp"

namespace {

using namespace velomarch;
using namespace velomarch::chromium;

constexpr int kCallsPerBatch = 200;
constexpr std::size_t kLargeReply = 10 * 1024 * 1024;

std::optional<CallOutcome> bench_commands(std::string_view name, const CallBody& args) {
  if (name == "ping") return CallOutcome::ok_json("1");
  if (name == "large_json") return CallOutcome::ok_json("\"" + std::string(kLargeReply - 2, 'x') + "\"");
  if (name == "large_object") return CallOutcome::ok_json("{\"s\":\"" + std::string(kLargeReply - 8, 'x') + "\"}");
  if (name == "large_bytes") return CallOutcome::ok_bytes(RawBytes(kLargeReply, 7));
  return run_app_command(name, args);
}

struct Host {
  explicit Host(bool block_custom_scheme) {
    DevHostOptions options;
    options.app_commands = bench_commands;
    if (block_custom_scheme) {
      options.routes.emplace_back("http://ipc.localhost/*", [](InterceptedRequest, InterceptResponder r) { r.fail(); });
    }
    options.routes.emplace_back("https://app.velomarch.com/*", [](InterceptedRequest, InterceptResponder r) {
      const std::string html = "<!doctype html><title>bench</title>";
      r.respond({200, {{"Content-Type", "text/html"}}, RawBytes(html.begin(), html.end())});
    });
    host = std::make_unique<DevHost>(*browser, options);
    bool loaded = false;
    host->page().on_load([&] { loaded = true; });
    host->start();
    loop.run_until([&] { return loaded; }, std::chrono::seconds(30));
    if (block_custom_scheme) run("__SHELL__.core.invoke('ping')");  // takes the fallback once
  }

  // The promise's value as JSON text; the benchmark stops on an error.
  std::string run(const std::string& script) {
    const Evaluation e = host->page().evaluate_and_wait(script, true, std::chrono::minutes(5));
    if (!e.ok) throw std::runtime_error(e.error);
    return e.json;
  }

  static inline TaskLoop loop;
  static inline std::unique_ptr<ChromiumBrowser> browser;
  std::unique_ptr<DevHost> host;
};

void ensure_browser() {
  if (!Host::browser) Host::browser = std::make_unique<ChromiumBrowser>(LaunchOptions{}, Host::loop);
}

void round_trips(benchmark::State& state, bool block_custom_scheme) {
  ensure_browser();
  Host host(block_custom_scheme);
  const std::string batch = "(async () => { for (let i = 0; i < " + std::to_string(kCallsPerBatch) +
                            "; i++) await __SHELL__.core.invoke('ping'); return true; })()";
  for (auto _ : state) host.run(batch);
  state.SetItemsProcessed(state.iterations() * kCallsPerBatch);
  state.SetLabel("items/s = calls per second");
}

void BM_RoundTripCustomScheme(benchmark::State& state) { round_trips(state, false); }
void BM_RoundTripMessageTransport(benchmark::State& state) { round_trips(state, true); }

void large_reply(benchmark::State& state, const std::string& command, bool block_custom_scheme) {
  ensure_browser();
  Host host(block_custom_scheme);
  const std::string call = "__SHELL__.core.invoke('" + command + "').then((v) => v !== undefined)";
  for (auto _ : state) host.run(call);
  state.SetBytesProcessed(state.iterations() * std::int64_t(kLargeReply));
}

void BM_TenMegabyteJsonCustomScheme(benchmark::State& state) { large_reply(state, "large_json", false); }
void BM_TenMegabyteBytesCustomScheme(benchmark::State& state) { large_reply(state, "large_bytes", false); }
// After the fallback, JSON objects come back inside the reply script (JSON.parse('…') above 10,240 bytes).
void BM_TenMegabyteObjectMessageTransport(benchmark::State& state) { large_reply(state, "large_object", true); }
void BM_TenMegabyteBytesMessageTransport(benchmark::State& state) { large_reply(state, "large_bytes", true); }

BENCHMARK(BM_RoundTripCustomScheme)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RoundTripMessageTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TenMegabyteJsonCustomScheme)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenMegabyteBytesCustomScheme)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenMegabyteObjectMessageTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenMegabyteBytesMessageTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
