// One page call's native cost before the reply: the permission check, then `greet`.
#include <benchmark/benchmark.h>

#include "access/permission_check.hpp"
#include "access/permission_set.hpp"
#include "host/app_commands.hpp"

namespace velomarch {
namespace {

// Each benchmark builds its own Fixture before its timed loop, so parsing and building the access
// table stay out of the figures.
struct Fixture {
  access::PermissionAuthority authority{access::build_access_table()};
  access::OriginRules rules{Url::parse("https://app.velomarch.com/"), {"ipc", "shell"}};
  Url page = *Url::parse("https://app.velomarch.com/");
  wire::CallBody args = json::parse(R"({"name":"Ada"})");
};

void BM_CheckAndGreet(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto verdict = access::check_call(f.authority, f.rules, {"greet", f.page, "main", "main"});
    // DoNotOptimize keeps each result observed, so the compiler cannot drop a call whose value
    // goes unused.
    benchmark::DoNotOptimize(verdict);
    auto outcome = run_app_command("greet", f.args);
    benchmark::DoNotOptimize(outcome);
  }
}
// Ten repetitions, with only their aggregates (mean, median, spread) reported rather than each
// run.
BENCHMARK(BM_CheckAndGreet)->Repetitions(10)->ReportAggregatesOnly(true);

// An extension call: the lookup, the window-pattern match and the copy of the grant.
void BM_CheckGrantedExtensionCommand(benchmark::State& state) {
  Fixture f;
  for (auto _ : state) {
    auto verdict = access::check_call(f.authority, f.rules, {"plugin:window|title", f.page, "main", "main"});
    benchmark::DoNotOptimize(verdict);
  }
}
BENCHMARK(BM_CheckGrantedExtensionCommand)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_CheckRefusedRemote(benchmark::State& state) {
  Fixture f;
  // Parsed once outside the loop; its host differs from the fixture's page, so the check judges a
  // page outside the rules' address.
  const Url remote = *Url::parse("https://example.com/page");
  for (auto _ : state) {
    auto verdict = access::check_call(f.authority, f.rules, {"plugin:window|title", remote, "main", "main"});
    benchmark::DoNotOptimize(verdict);
  }
}
BENCHMARK(BM_CheckRefusedRemote)->Repetitions(10)->ReportAggregatesOnly(true);

void BM_BuildAccessTable(benchmark::State& state) {
  // The whole table is rebuilt on every iteration, and DoNotOptimize stops that construction from
  // being elided.
  for (auto _ : state) benchmark::DoNotOptimize(access::build_access_table());
}
BENCHMARK(BM_BuildAccessTable)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace velomarch
