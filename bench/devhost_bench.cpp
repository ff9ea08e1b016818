// The development host's figures: round trips of a small command from a page over the custom
// scheme and over the message transport, and moving a 10 MB reply to the page. These are
// Chromium-over-DevTools numbers, not WebView2's; wall-clock time, since the work is in Chromium.
//
// Beside them, the floor: Chromium alone doing the same trip through the same DevTools pipe, with
// no bridge in between: a page binding answered by one Runtime.evaluate, and a fetch of an
// intercepted address answered by one Fetch.fulfillRequest. Each payload travels both ways, with
// 1, 10 or 100 calls in flight; the program ends with a table of our time over the floor's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <tuple>

#include "host/app_commands.hpp"
#include "platform/chromium/dev_host.hpp"

namespace {

using namespace velomarch;
using namespace velomarch::chromium;

constexpr int kCallsPerBatch = 200;
constexpr std::size_t kLargeReply = 10 * 1024 * 1024;

// The payload of {p: string}, back as a JSON string.
std::optional<CallOutcome> echo(const CallBody& args) {
  const auto* value = std::get_if<json::value>(&args);
  const auto* object = value ? value->if_object() : nullptr;
  const auto* text = object ? object->if_contains("p") : nullptr;
  if (text && text->is_string()) return CallOutcome::ok_json(json_quote(text->as_string()));
  return CallOutcome::fail("echo takes {p: string}");
}

// GCC 12 warns, wrongly, that the moved-from outcomes below free memory they never allocated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
std::optional<CallOutcome> bench_commands(std::string_view name, const CallBody& args) {
  if (name == "ping") return CallOutcome::ok_json("1");
  if (name == "large_json") return CallOutcome::ok_json("\"" + std::string(kLargeReply - 2, 'x') + "\"");
  if (name == "large_object") return CallOutcome::ok_json("{\"s\":\"" + std::string(kLargeReply - 8, 'x') + "\"}");
  if (name == "large_bytes") return CallOutcome::ok_bytes(RawBytes(kLargeReply, 7));
  return run_app_command(name, args);
}
#pragma GCC diagnostic pop

std::optional<CallOutcome> commands_with_echo(std::string_view name, const CallBody& args) {
  return name == "echo" ? echo(args) : bench_commands(name, args);
}

struct Host {
  explicit Host(bool block_custom_scheme) {
    DevHostOptions options;
    options.app_commands = commands_with_echo;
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

// Chromium alone: one page, the binding and an intercepted address answered directly.
struct Floor {
  Floor() {
    ensure_browser();
    page = Host::browser->open_page();
    page->on_message([p = std::weak_ptr(page)](std::string text, std::string) {
      const auto colon = text.find(':');
      if (auto page = p.lock(); page && colon != std::string::npos)
        page->evaluate("__floor.done(" + text.substr(0, colon) + "," + json_quote(text.substr(colon + 1)) + ")");
    });
    page->intercept("http://floor.localhost/*", [](InterceptedRequest request, InterceptResponder r) {
      r.respond({200, {{"Access-Control-Allow-Origin", "*"}, {"Content-Type", "text/plain"}}, std::move(request.body)});
    });
    page->intercept("https://app.velomarch.com/*", [](InterceptedRequest, InterceptResponder r) {
      const std::string html = "<!doctype html><title>floor</title>";
      r.respond({200, {{"Content-Type", "text/html"}}, RawBytes(html.begin(), html.end())});
    });
    bool loaded = false;
    page->on_load([&] { loaded = true; });
    page->navigate("https://app.velomarch.com/");
    Host::loop.run_until([&] { return loaded; }, std::chrono::seconds(30));
    run("globalThis.__floor = { next: 0, pending: new Map(),"
        " done(id, v) { const r = this.pending.get(id); this.pending.delete(id); r(v); } }; true");
  }
  ~Floor() {
    if (!page->closed()) page->close();
  }
  std::string run(const std::string& script) {
    const Evaluation e = page->evaluate_and_wait(script, true, std::chrono::minutes(5));
    if (!e.ok) throw std::runtime_error(e.error);
    return e.json;
  }
  std::shared_ptr<ChromiumPage> page;
};

enum class Path { Ours, Floor };
enum class Transport { CustomScheme, Message };

// One call's page side, carrying globalThis.__payload out and back.
std::string one_call(Path path, Transport transport) {
  if (path == Path::Ours) return "__SHELL__.core.invoke('echo', { p: __payload })";
  if (transport == Transport::CustomScheme)
    return "fetch('http://floor.localhost/', { method: 'POST', body: __payload }).then((r) => r.text())";
  return "new Promise((resolve) => { const id = ++__floor.next; __floor.pending.set(id, resolve);"
         " chrome.webview.postMessage(id + ':' + __payload); })";
}

using TripKey = std::tuple<int, int, std::int64_t, std::int64_t>;  // transport, path, bytes, in flight
std::map<TripKey, double> g_seconds_per_batch;

// args: transport, path, payload bytes, calls in flight. One iteration: that many calls at once,
// each checked to have brought the payload back whole.
void BM_Trip(benchmark::State& state) {
  const auto transport = static_cast<Transport>(state.range(0));
  const auto path = static_cast<Path>(state.range(1));
  const std::int64_t bytes = state.range(2), in_flight = state.range(3);
  std::function<std::string(const std::string&)> run;
  std::unique_ptr<Host> host;
  std::unique_ptr<Floor> floor;
  if (path == Path::Ours) {
    ensure_browser();
    host = std::make_unique<Host>(transport == Transport::Message);
    run = [&](const std::string& s) { return host->run(s); };
  } else {
    floor = std::make_unique<Floor>();
    run = [&](const std::string& s) { return floor->run(s); };
  }
  run("globalThis.__payload = 'x'.repeat(" + std::to_string(bytes) + "); true");
  const std::string batch = "Promise.all(Array.from({ length: " + std::to_string(in_flight) + " }, () => " +
                            one_call(path, transport) + ")).then((a) => a.every((v) => v === __payload))";
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (run(batch) != "true") {
      state.SkipWithError("a reply did not carry the payload back");
      return;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (state.iterations() > 0)
    g_seconds_per_batch[{state.range(0), state.range(1), bytes, in_flight}] =
        seconds / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * in_flight);
  state.SetBytesProcessed(state.iterations() * in_flight * bytes * 2);
}

void trip_arguments(benchmark::internal::Benchmark* b) {
  for (std::int64_t transport : {0, 1})
    for (std::int64_t bytes :
         {std::int64_t{1} << 10, std::int64_t{100} << 10, std::int64_t{1} << 20, std::int64_t{10} << 20})
      for (std::int64_t in_flight : {1, 10, 100}) {
        if (bytes * in_flight > (std::int64_t{100} << 20)) continue;  // over 100 MB at once each way
        for (std::int64_t path : {1, 0}) b->Args({transport, path, bytes, in_flight});
      }
}
BENCHMARK(BM_Trip)
    ->Apply(trip_arguments)
    ->ArgNames({"transport", "floor", "bytes", "in_flight"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1);

BENCHMARK(BM_RoundTripCustomScheme)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RoundTripMessageTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TenMegabyteJsonCustomScheme)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenMegabyteBytesCustomScheme)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenMegabyteObjectMessageTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenMegabyteBytesMessageTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Our time per batch over the floor's, for every pair that ran.
void print_ratios() {
  if (g_seconds_per_batch.empty()) return;
  std::printf("\n%-14s %10s %9s %12s %12s %7s\n", "transport", "payload", "in flight", "floor ms", "ours ms", "ratio");
  for (const auto& [key, floor_seconds] : g_seconds_per_batch) {
    const auto [transport, path, bytes, in_flight] = key;
    if (path != static_cast<int>(Path::Floor)) continue;
    const auto ours = g_seconds_per_batch.find({transport, static_cast<int>(Path::Ours), bytes, in_flight});
    if (ours == g_seconds_per_batch.end()) continue;
    std::printf("%-14s %9lld%s %9lld %12.3f %12.3f %6.2fx\n", transport == 0 ? "custom scheme" : "message",
                static_cast<long long>(bytes >= (1 << 20) ? bytes >> 20 : bytes >> 10), bytes >= (1 << 20) ? "M" : "K",
                static_cast<long long>(in_flight), floor_seconds * 1e3, ours->second * 1e3,
                ours->second / floor_seconds);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_ratios();
  return 0;
}
