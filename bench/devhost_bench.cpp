// The development host's figures: round trips of a small command from a page over the custom
// scheme and over the message transport, and moving a 10 MB reply to the page. These are
// Chromium-over-DevTools numbers, not WebView2's; wall-clock time, since the work is in Chromium.
//
// Beside them, the floor: Chromium alone doing the same trip through the same DevTools pipe, with
// no bridge in between: a page binding answered by one Runtime.evaluate, and a fetch of an
// intercepted address answered by one Fetch.fulfillRequest. Each payload travels both ways, with
// 1, 10 or 100 calls in flight, the two sides taking turns; the program ends with a table of our
// time beside the floor's.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "host/app_commands.hpp"
#include "host/devhost/dev_host.hpp"

namespace {

using namespace velomarch;
using namespace velomarch::chromium;

constexpr int kCallsPerBatch = 200;
constexpr std::size_t kLargeReply = 10 * 1024 * 1024;

// The payload of {p: string}, back as a JSON string.
std::optional<wire::CallOutcome> echo(const wire::CallBody& args) {
  const auto* value = std::get_if<json::value>(&args);
  const auto* object = value ? value->if_object() : nullptr;
  const auto* text = object ? object->if_contains("p") : nullptr;
  if (text && text->is_string()) return wire::CallOutcome::ok_json(json_quote(text->as_string()));
  return wire::CallOutcome::fail("echo takes {p: string}");
}

// GCC 12 warns, wrongly, that the moved-from outcomes below free memory they never allocated.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
std::optional<wire::CallOutcome> bench_commands(std::string_view name, const wire::CallBody& args) {
  if (name == "ping") return wire::CallOutcome::ok_json("1");
  if (name == "large_json") return wire::CallOutcome::ok_json("\"" + std::string(kLargeReply - 2, 'x') + "\"");
  if (name == "large_object")
    return wire::CallOutcome::ok_json("{\"s\":\"" + std::string(kLargeReply - 8, 'x') + "\"}");
  if (name == "large_bytes") return wire::CallOutcome::ok_bytes(wire::RawBytes(kLargeReply, 7));
  return run_app_command(name, args);
}
#pragma GCC diagnostic pop

std::optional<wire::CallOutcome> commands_with_echo(std::string_view name, const wire::CallBody& args) {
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
      r.respond({200, {{"Content-Type", "text/html"}}, wire::RawBytes(html.begin(), html.end())});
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
      r.respond({200, {{"Content-Type", "text/html"}}, wire::RawBytes(html.begin(), html.end())});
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

enum class Transport { CustomScheme, Message };

// One call's page side, carrying globalThis.__payload out and back: ours, then the floor's.
std::string our_call() { return "__SHELL__.core.invoke('echo', { p: __payload })"; }
std::string floor_call(Transport transport) {
  if (transport == Transport::CustomScheme)
    return "fetch('http://floor.localhost/', { method: 'POST', body: __payload }).then((r) => r.text())";
  return "new Promise((resolve) => { const id = ++__floor.next; __floor.pending.set(id, resolve);"
         " chrome.webview.postMessage(id + ':' + __payload); })";
}

std::string batch_of(std::int64_t in_flight, const std::string& call) {
  return "Promise.all(Array.from({ length: " + std::to_string(in_flight) + " }, () => " + call +
         ")).then((a) => a.every((v) => v === __payload))";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct TripFigures {
  double floor_ms, ours_ms, ratio;
};
using TripKey = std::tuple<std::int64_t, std::int64_t, std::int64_t>;  // transport, bytes, in flight
std::map<TripKey, TripFigures> g_trips;

// args: transport, payload bytes, calls in flight. One iteration: that many calls at once from the
// floor's page, then from ours, each checked to have brought the payload back whole. Taking turns
// keeps the VM's drifting speed out of the ratio, which is the median of the iterations' ratios.
void BM_Trip(benchmark::State& state) {
  const auto transport = static_cast<Transport>(state.range(0));
  const std::int64_t bytes = state.range(1), in_flight = state.range(2);
  Floor floor;
  Host host(transport == Transport::Message);
  const std::string payload = "globalThis.__payload = 'x'.repeat(" + std::to_string(bytes) + "); true";
  floor.run(payload);
  host.run(payload);
  const std::string floor_batch = batch_of(in_flight, floor_call(transport));
  const std::string our_batch = batch_of(in_flight, our_call());
  auto timed = [](auto& side, const std::string& batch, std::vector<double>& seconds) {
    const auto start = std::chrono::steady_clock::now();
    const bool whole = side.run(batch) == "true";
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    return whole;
  };
  std::vector<double> floor_seconds, our_seconds, ratios;
  for (auto _ : state) {
    if (!timed(floor, floor_batch, floor_seconds) || !timed(host, our_batch, our_seconds)) {
      state.SkipWithError("a reply did not carry the payload back");
      return;
    }
    ratios.push_back(our_seconds.back() / floor_seconds.back());
  }
  const TripFigures figures{median(floor_seconds) * 1e3, median(our_seconds) * 1e3, median(ratios)};
  g_trips[{state.range(0), bytes, in_flight}] = figures;
  state.counters["floor_ms"] = figures.floor_ms;
  state.counters["ours_ms"] = figures.ours_ms;
  state.counters["ratio"] = figures.ratio;
  state.SetItemsProcessed(state.iterations() * in_flight * 2);
  state.SetBytesProcessed(state.iterations() * in_flight * bytes * 4);
}

void trip_arguments(benchmark::internal::Benchmark* b) {
  for (std::int64_t transport : {0, 1})
    for (std::int64_t bytes :
         {std::int64_t{1} << 10, std::int64_t{100} << 10, std::int64_t{1} << 20, std::int64_t{10} << 20})
      for (std::int64_t in_flight : {1, 10, 100}) {
        if (bytes * in_flight > (std::int64_t{100} << 20)) continue;  // over 100 MB at once each way
        b->Args({transport, bytes, in_flight});
      }
}
BENCHMARK(BM_Trip)
    ->Apply(trip_arguments)
    ->ArgNames({"transport", "bytes", "in_flight"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2);

BENCHMARK(BM_RoundTripCustomScheme)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RoundTripMessageTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_TenMegabyteJsonCustomScheme)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenMegabyteBytesCustomScheme)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenMegabyteObjectMessageTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TenMegabyteBytesMessageTransport)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Our time per batch beside the floor's (medians), for every trip that ran.
void print_ratios() {
  if (g_trips.empty()) return;
  std::printf("\n%-14s %10s %9s %12s %12s %7s\n", "transport", "payload", "in flight", "floor ms", "ours ms", "ratio");
  for (const auto& [key, figures] : g_trips) {
    const auto [transport, bytes, in_flight] = key;
    std::printf("%-14s %9lld%s %9lld %12.3f %12.3f %6.2fx\n", transport == 0 ? "custom scheme" : "message",
                static_cast<long long>(bytes >= (1 << 20) ? bytes >> 20 : bytes >> 10), bytes >= (1 << 20) ? "M" : "K",
                static_cast<long long>(in_flight), figures.floor_ms, figures.ours_ms, figures.ratio);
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
