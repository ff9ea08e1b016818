// velomarch-devhost: the product's native layer with Debian's Chromium in place of WebView2, for
// trying pages against the bridge on Linux.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <thread>

#include "host/devhost/dev_host.hpp"
#include "host/devhost/devhost_options.hpp"

namespace {

using namespace velomarch::chromium;

// Ctrl+C or a TERM ends the host the orderly way, so Chromium and its profile folder go with it.
// The signals are blocked before any thread starts and taken by one thread of their own.
class StopSignals {
 public:
  StopSignals() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
  }
  void watch(TaskLoop& loop, std::atomic<int>& signal_number) {
    thread_ = std::thread([this, &loop, &signal_number] {
      int number = 0;
      if (sigwait(&set_, &number) != 0 || number == 0) return;
      signal_number = number;
      loop.quit();
    });
    thread_.detach();
  }

 private:
  sigset_t set_;
  std::thread thread_;
};

int run(const DevhostCommandLine& options, StopSignals& signals) {
  TaskLoop loop;
  std::atomic<int> stopped_by{0};
  signals.watch(loop, stopped_by);
  LaunchOptions launch;
  launch.headless = options.headless || std::getenv("DISPLAY") == nullptr || *std::getenv("DISPLAY") == '\0';
  launch.devtools = options.devtools;
  if (options.devtools && launch.headless)
    std::cerr << "velomarch-devhost: --devtools needs a window; running headless without them" << std::endl;
  if (options.dev_server) launch.reachable_origins.push_back(*options.dev_server);
  ChromiumBrowser browser(launch, loop);

  DevHostOptions host_options;
  host_options.serve_dir = options.serve_dir;
  host_options.reload_on_change = options.reload_on_change;
  host_options.dev_server = options.dev_server;
  host_options.notice = [](const std::string& text) { std::cerr << "velomarch-devhost: " << text << std::endl; };
  host_options.color_scheme = options.dark ? ColorScheme::Dark : ColorScheme::Light;
  host_options.menu_output = [](const std::string& text) { std::cerr << text << std::flush; };
  host_options.console = [](const ConsoleEntry& entry) {
    std::cout << "[console." << entry.level << "] " << entry.text << std::endl;
  };
  DevHost host(browser, host_options);

  bool screenshot_taken = false;
  auto take_screenshot = [&] {
    if (!options.screenshot || screenshot_taken) return;
    screenshot_taken = true;
    std::string error;
    if (host.page().save_screenshot(*options.screenshot, error)) {
      std::cout << "screenshot: " << options.screenshot->string() << std::endl;
    } else {
      std::cerr << "velomarch-devhost: no screenshot: " << error << std::endl;
    }
  };
  // Closing the window ends the host as it ends the product: with exit code 0.
  host.on_closed([&] { loop.quit(); });
  browser.on_gone([&] { loop.quit(); });

  // The countdown starts when the page has loaded (or has failed to within a minute), so a slow
  // start does not eat into the time the page gets.
  std::atomic<bool> loaded{false};
  host.page().on_load([&] {
    loaded = true;
    if (!options.quit_after_seconds) take_screenshot();
  });
  std::jthread timer;
  if (options.quit_after_seconds) {
    const auto limit = std::chrono::duration<double>(*options.quit_after_seconds);
    timer = std::jthread([&loop, &loaded, limit, &take_screenshot](std::stop_token stop) {
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
      while (!stop.stop_requested() && !loaded && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      const auto until = std::chrono::steady_clock::now() + limit;
      while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (stop.stop_requested()) return;
      loop.post([&take_screenshot, &loop] {
        take_screenshot();
        loop.quit();
      });
    });
  }
  host.start();
  loop.run();
  return stopped_by ? 128 + stopped_by : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = parse_devhost_command_line(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "velomarch-devhost: " << parsed.error << "\n" << kDevhostUsage;
    return 2;
  }
  if (parsed.options.help) {
    std::cout << kDevhostUsage;
    return 0;
  }
  if (parsed.options.list_commands) {
    try {
      for (const auto& key : registered_command_keys()) std::cout << key << "\n";
      return 0;
    } catch (const std::exception& e) {
      std::cerr << e.what() << std::endl;
      return 101;
    }
  }
  StopSignals signals;
  try {
    return run(parsed.options, signals);
  } catch (const std::exception& e) {
    // Start-up failures end the host like the product's fatal errors.
    std::cerr << e.what() << std::endl;
    return 101;
  }
}
