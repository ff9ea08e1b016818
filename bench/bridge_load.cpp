// A bounded load on the native bridge: many mixed page calls from several threads, each handed to
// one event-loop thread as the webview would, through the real dispatch (permission check,
// extensions, greet, events, refusals, malformed calls) with a counting fake webview. Reports
// calls per second and memory; fails if any call is answered other than once.
//   bridge_load [--calls N] [--threads T]
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "bridge/app_command_handler.hpp"
#include "bridge/webview_setup.hpp"
#include "config/application_context.hpp"
#include "host/app_commands.hpp"
#include "modules/build_application.hpp"

namespace velomarch {
namespace {

// One thread that runs posted tasks in order, as the platform's event loop does.
class LoopThread final : public shell::EventLoop {
 public:
  LoopThread() : thread_([this] { run(); }) {}
  ~LoopThread() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  void post_to_loop(shell::LoopTask task) override {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_one();
  }
  bool is_loop_thread() const override { return std::this_thread::get_id() == thread_.get_id(); }

 private:
  void run() {
    for (;;) {
      shell::LoopTask task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<shell::LoopTask> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

// Keeps nothing it is handed: replies over the message transport are counted by callback id.
class CountingWebview final : public shell::Webview {
 public:
  explicit CountingWebview(std::function<void(std::string_view)> on_script) : on_script_(std::move(on_script)) {}
  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return label_; }
  void add_document_script(std::string) override {}
  void register_scheme(std::string name, shell::SchemeHandler handler) override {
    if (name == "ipc") ipc = std::move(handler);
  }
  void on_message(shell::MessageHandler handler) override { message = std::move(handler); }
  void navigate(const Url&) override {}
  Url url() const override { return *Url::parse("https://app.velomarch.com/"); }
  shell::PhysicalRect bounds() const override { return {}; }
  void evaluate_script(std::string script) override { on_script_(script); }
  void evaluate_script(std::string script, shell::EvaluationDone done) override {
    on_script_(script);
    done(std::string("null"));
  }

  shell::SchemeHandler ipc;
  shell::MessageHandler message;

 private:
  std::string label_ = "main";
  std::function<void(std::string_view)> on_script_;
};

// VmRSS (resident now) or VmHWM (resident at its highest), in KiB.
long status_kib(std::string_view field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field)) return std::atol(line.c_str() + field.size());
  return 0;
}
long resident_kib() { return status_kib("VmRSS:"); }
long peak_kib() { return status_kib("VmHWM:"); }

// Call i's answers; the calls that carry a wrong key must get none.
struct Ledger {
  explicit Ledger(std::size_t n) : answers(n) {}
  std::vector<std::atomic<std::uint8_t>> answers;
  std::counting_semaphore<> in_flight{4096};
  void answered(std::size_t i) {
    answers[i].fetch_add(1);
    in_flight.release();
  }
};

constexpr std::size_t kKinds = 9;
constexpr std::size_t kWrongKey = kKinds - 1;
bool is_message_kind(std::size_t kind) { return kind == 2 || kind == 3 || kind == kWrongKey; }

shell::SchemeRequest scheme_request(const std::string& key, std::string path, std::string body,
                                    std::string content_type = "application/json") {
  shell::SchemeRequest r{"POST", "http://ipc.localhost/" + path, {}, wire::RawBytes(body.begin(), body.end())};
  r.headers.emplace("Content-Type", std::move(content_type));
  r.headers.emplace("Shell-Invoke-Key", key);
  r.headers.emplace("Origin", "https://app.velomarch.com");
  r.headers.emplace("Shell-Callback", "1");
  r.headers.emplace("Shell-Error", "2");
  return r;
}

std::string message(const std::string& key, std::size_t i, std::string_view cmd, std::string_view payload) {
  return R"({"cmd":")" + std::string(cmd) + R"(","callback":)" + std::to_string(2 * i) + R"(,"error":)" +
         std::to_string(2 * i + 1) + R"(,"options":{},"payload":)" + std::string(payload) +
         R"(,"__SHELL_INVOKE_KEY__":")" + key + R"("})";
}

// The mix: greet and a refused command over the scheme, greet and an unknown command as
// messages, an event emit, a missing channel datum, an unparseable body, an opener call answered
// from a worker thread, and a message with a wrong key that must go unanswered.
void send(std::size_t i, const std::string& key, CountingWebview& webview, Ledger& ledger) {
  const auto respond = [&ledger, i](shell::SchemeResponse) { ledger.answered(i); };
  switch (i % kKinds) {
    case 0:
      return webview.ipc(scheme_request(key, "greet", R"({"name":"Ada"})"), respond);
    case 1:
      return webview.ipc(scheme_request(key, "plugin%3Aopener%7Copen_path", R"({"path":"C:\\x"})"), respond);
    case 2:
      return webview.message(message(key, i, "greet", R"({"name":"Grace"})"), webview.url());
    case 3:
      return webview.message(message(key, i, "no_such_command", "{}"), webview.url());
    case 4:
      return webview.ipc(scheme_request(key, "plugin%3Aevent%7Cemit", R"({"event":"load","payload":[1,2,3]})"),
                         respond);
    case 5: {
      auto r = scheme_request(key, "plugin%3A__SHELL_CHANNEL__%7Cfetch", "{}");
      r.headers.emplace("Shell-Channel-Id", "4000000000");
      return webview.ipc(std::move(r), respond);
    }
    case 6:
      return webview.ipc(scheme_request(key, "greet", R"({"name":)"), respond);
    case 7:
      return webview.ipc(scheme_request(key, "plugin%3Aopener%7Copen_url", R"({"url":"https://example.com/"})"),
                         respond);
    default:
      webview.message(message(std::string(key.size(), 'x'), i, "greet", R"({"name":"Eve"})"), webview.url());
      ledger.in_flight.release();  // dropped: no answer will come
  }
}

std::size_t option(int argc, char** argv, std::string_view name, std::size_t fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (argv[i] == name) return std::strtoull(argv[i + 1], nullptr, 10);
  return fallback;
}

int run(std::size_t calls, std::size_t threads) {
  LoopThread loop;
  Ledger ledger(calls);
  std::unique_ptr<modules::BuiltApplication> app;
  std::shared_ptr<CountingWebview> webview;
  // Message replies name the call in their callback id: 2i on success, 2i + 1 on failure.
  const auto on_script = [&ledger, calls](std::string_view script) {
    constexpr std::string_view kRun = "window.__SHELL_INTERNALS__.runCallback(";
    if (!script.starts_with(kRun)) return;
    const std::size_t id = std::strtoull(script.data() + kRun.size(), nullptr, 10);
    if (id / 2 < calls && is_message_kind((id / 2) % kKinds)) ledger.answered(id / 2);
  };
  std::promise<void> built;
  loop.post_to_loop([&] {
    shell::ApplicationBuilder builder;
    builder.set_command_handler(bridge::app_command_handler(run_app_command));
    app = std::move(modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop,
                                               {.worker_threads = 2})
                        .value());
    webview = std::make_shared<CountingWebview>(on_script);
    bridge::prepare_webview(*app, app->services(), webview);
    built.set_value();
  });
  built.get_future().wait();
  const std::string key = app->invoke_key();

  const auto start = std::chrono::steady_clock::now();
  long resident_at_half = 0;
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> senders;
  for (std::size_t t = 0; t < threads; ++t) {
    senders.emplace_back([&] {
      for (std::size_t i; (i = next.fetch_add(1)) < calls;) {
        ledger.in_flight.acquire();
        if (i == calls / 2) resident_at_half = resident_kib();
        loop.post_to_loop([&, i] { send(i, key, *webview, ledger); });
      }
    });
  }
  for (auto& s : senders) s.join();
  // Every permit back: every answer is in (or one is missing for good).
  bool settled = true;
  for (int i = 0; i < 4096 && settled; ++i) settled = ledger.in_flight.try_acquire_for(std::chrono::seconds(60));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long resident_at_end = resident_kib();

  std::size_t wrong = 0;
  for (std::size_t i = 0; i < calls; ++i) {
    const unsigned expected = i % kKinds == kWrongKey ? 0 : 1;
    if (ledger.answers[i].load() != expected && wrong++ < 10)
      std::fprintf(stderr, "call %zu (kind %zu): %u answers, expected %u\n", i, i % kKinds,
                   unsigned(ledger.answers[i].load()), expected);
  }
  std::promise<void> gone;
  loop.post_to_loop([&] {
    webview.reset();
    app.reset();
    gone.set_value();
  });
  gone.get_future().wait();

  std::printf("bridge_load: %zu calls from %zu threads in %.2f s: %.0f calls/s\n", calls, threads, seconds,
              calls / seconds);
  std::printf("bridge_load: resident memory %ld KiB at half, %ld KiB at the end; peak %ld KiB\n", resident_at_half,
              resident_at_end, peak_kib());
  if (!settled) std::fprintf(stderr, "bridge_load: calls still unanswered after a minute\n");
  if (wrong || !settled) {
    std::fprintf(stderr, "bridge_load: %zu calls not answered exactly as expected\n", wrong);
    return 1;
  }
  std::printf("bridge_load: every call answered exactly once (wrong-key calls: none)\n");
  return 0;
}

}  // namespace
}  // namespace velomarch

int main(int argc, char** argv) {
  return velomarch::run(velomarch::option(argc, argv, "--calls", 1000000),
                        velomarch::option(argc, argv, "--threads", 4));
}
