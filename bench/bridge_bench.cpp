// The bridge's native hot paths: one custom-scheme call from raw request to response bytes, and
// reply scripts for large JSON replies.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bridge/app_command_handler.hpp"
#include "bridge/reply_script.hpp"
#include "bridge/webview_setup.hpp"
#include "config/application_context.hpp"
#include "host/app_commands.hpp"
#include "modules/build_application.hpp"
#include "modules/built_in_extensions.hpp"

namespace velomarch {
namespace {

class InlineLoop final : public shell::EventLoop {
 public:
  void post_to_loop(shell::LoopTask task) override { task(); }
  bool is_loop_thread() const override { return true; }
};

// Just enough webview to receive the schemes; scripts are dropped.
class BenchWebview final : public shell::Webview {
 public:
  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return label_; }
  void add_document_script(std::string) override {}
  void register_scheme(std::string name, shell::SchemeHandler handler) override {
    if (name == "ipc") ipc = std::move(handler);
  }
  void on_message(shell::MessageHandler) override {}
  void navigate(const Url&) override {}
  Url url() const override { return {}; }
  shell::PhysicalRect bounds() const override { return {}; }
  void evaluate_script(std::string) override {}
  void evaluate_script(std::string, shell::EvaluationDone done) override { done(std::string("null")); }

  shell::SchemeHandler ipc;

 private:
  std::string label_ = "main";
};

// The application as start-up builds it, with a stand-in "app" extension whose "version" replies
// like the real one will.
struct BenchApp {
  BenchApp() {
    shell::ApplicationBuilder builder;
    builder.set_command_handler(bridge::app_command_handler(run_app_command));
    modules::BuildOptions options;
    options.built_ins = [](const bridge::PageScriptTemplates& scripts, const modules::Services& services) {
      auto list = modules::built_in_extensions(scripts, services);
      auto app = std::make_unique<shell::CommandExtension>("app");
      app->add_command("version", [](shell::Invocation&& call) {
        std::move(call.reply).reply(wire::CallOutcome::ok_json("\"0.1.2\""));
      });
      for (auto& e : list)
        if (e->name() == "app") e = std::move(app);
      return list;
    };
    app = std::move(modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop,
                                               options))
              .value();
    webview = std::make_shared<BenchWebview>();
    bridge::prepare_webview(*app, app->services(), webview);
  }

  InlineLoop loop;
  std::unique_ptr<modules::BuiltApplication> app;
  std::shared_ptr<BenchWebview> webview;
};

// The request as the platform layer hands it over: owned, headers and all.
shell::SchemeRequest scheme_request(const std::string& path, const std::string& body, const std::string& key) {
  shell::SchemeRequest request{"POST", "http://ipc.localhost/" + path, {}, wire::RawBytes(body.begin(), body.end())};
  request.headers.emplace("Content-Type", "application/json");
  request.headers.emplace("Shell-Invoke-Key", key);
  request.headers.emplace("Origin", "https://app.velomarch.com");
  request.headers.emplace("Shell-Callback", "3141592653");
  request.headers.emplace("Shell-Error", "2718281828");
  return request;
}

// Requests are built ahead, a batch at a time outside the timing, so that the figure is the bridge's
// share: making one (the platform layer's work) costs about a third as much as answering it.
// `BuiltInTiming` builds each inside the timing instead, as a platform layer would.
enum class Requests { BuiltAhead, BuiltInTiming };

void custom_scheme_call(benchmark::State& state, const std::string& path, const std::string& body,
                        Requests made = Requests::BuiltAhead) {
  BenchApp b;
  const std::string key = b.app->invoke_key();
  std::vector<shell::SchemeRequest> requests;
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (requests.empty() && made == Requests::BuiltInTiming) {
      requests.push_back(scheme_request(path, body, key));
    } else if (requests.empty()) {
      state.PauseTiming();
      for (int i = 0; i < 256; ++i) requests.push_back(scheme_request(path, body, key));
      state.ResumeTiming();
    }
    shell::SchemeResponse response;
    b.webview->ipc(std::move(requests.back()), [&](shell::SchemeResponse r) { response = std::move(r); });
    requests.pop_back();
    bytes = response.body.size();
    benchmark::DoNotOptimize(response);
  }
  if (bytes == 0) state.SkipWithError("no response body");
}

void BM_GreetOverCustomScheme(benchmark::State& state) {
  custom_scheme_call(state, "greet", R"({"name":"Ada Lovelace"})");
}
BENCHMARK(BM_GreetOverCustomScheme);

void BM_GreetOverCustomSchemeWithRequestBuilding(benchmark::State& state) {
  custom_scheme_call(state, "greet", R"({"name":"Ada Lovelace"})", Requests::BuiltInTiming);
}
BENCHMARK(BM_GreetOverCustomSchemeWithRequestBuilding);

void BM_AppVersionOverCustomScheme(benchmark::State& state) {
  custom_scheme_call(state, "plugin%3Aapp%7Cversion", "{}");
}
BENCHMARK(BM_AppVersionOverCustomScheme);

// A JSON array of objects of about `size` bytes, with a quote and a backslash now and then.
std::string json_reply(std::size_t size) {
  std::string out = "[";
  for (int i = 0; out.size() + 64 < size; ++i)
    out += R"({"id":)" + std::to_string(i) + R"(,"name":"it's item \\ )" + std::to_string(i) + R"("},)";
  out.back() = ']';
  return out;
}

void BM_ReplyScript(benchmark::State& state) {
  const std::string json = json_reply(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::string script = bridge::reply_script(1234567890, json);
    benchmark::DoNotOptimize(script);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(json.size()));
}
BENCHMARK(BM_ReplyScript)->Arg(1 << 10)->Arg(100 << 10)->Arg(10 << 20);

}  // namespace
}  // namespace velomarch
