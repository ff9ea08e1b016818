#pragma once
// The host's Chromium: the process, its DevTools connection, and the pages opened in it. Events
// of each page are handed to that page on the loop thread.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/chromium/chromium_page.hpp"
#include "platform/chromium/chromium_process.hpp"
#include "platform/chromium/devtools_client.hpp"
#include "platform/chromium/task_loop.hpp"

namespace velomarch::chromium {

class ChromiumBrowser {
 public:
  // Throws std::runtime_error when Chromium does not start or does not answer.
  ChromiumBrowser(const LaunchOptions& options, TaskLoop& loop);
  ~ChromiumBrowser();
  ChromiumBrowser(const ChromiumBrowser&) = delete;
  ChromiumBrowser& operator=(const ChromiumBrowser&) = delete;

  // Loop thread. A fresh page, set up and still blank; the first one of a visible browser is its
  // app window. Throws std::runtime_error when the browser refuses.
  std::shared_ptr<ChromiumPage> open_page(const PageSettings& settings = {});
  // Loop thread; runs once when the browser has gone (its last window closed, or it ended).
  void on_gone(std::function<void()> handler) { gone_handler_ = std::move(handler); }
  bool headless() const { return headless_; }
  TaskLoop& loop() { return loop_; }
  DevToolsClient& client() { return *client_; }

 private:
  void route(DevToolsEvent event);
  std::string attach(const std::string& target_id);
  std::string app_window_target();
  void size_window(ChromiumPage& page, const PageSettings& settings);

  TaskLoop& loop_;
  bool headless_;
  bool app_window_taken_ = false;
  std::unique_ptr<ChromiumProcess> process_;
  std::shared_ptr<DevToolsClient> client_;
  std::function<void()> gone_handler_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

  std::mutex pages_mutex_;
  std::map<std::string, std::weak_ptr<ChromiumPage>> pages_;  // by session id
};

}  // namespace velomarch::chromium
