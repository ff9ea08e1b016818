#include "platform/chromium/chromium_browser.hpp"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/chromium/devtools_json.hpp"

namespace velomarch::chromium {
namespace {

CommandReply must(std::future<CommandReply> pending, std::string_view what) {
  CommandReply reply = pending.get();
  if (!reply.ok()) throw std::runtime_error(std::string(what) + ": " + reply.error);
  return reply;
}

}  // namespace

ChromiumBrowser::ChromiumBrowser(const LaunchOptions& options, TaskLoop& loop)
    : loop_(loop), headless_(options.headless), process_(std::make_unique<ChromiumProcess>(options)) {
  client_ = std::make_shared<DevToolsClient>(process_->command_fd(), process_->message_fd());
  auto alive = alive_;
  client_->start([this](DevToolsEvent event) { route(std::move(event)); },
                 [this, alive, &loop] {
                   loop.post([this, alive] {
                     if (*alive && gone_handler_) gone_handler_();
                   });
                 });
  must(client_->call("Browser.getVersion"), "Chromium did not answer");
}

ChromiumBrowser::~ChromiumBrowser() {
  *alive_ = false;
  // Browser.close ends it cleanly; closing the pipe is the fallback inside stop().
  auto closing = client_->call("Browser.close");
  closing.wait_for(std::chrono::seconds(5));
  process_->stop();
  client_->join();
}

void ChromiumBrowser::route(DevToolsEvent event) {
  std::string session = event.session_id;
  // Detach notices come on the browser's own session and name the page's session.
  if (session.empty() && event.method == "Target.detachedFromTarget") session = text_of(event.params, "sessionId");
  if (session.empty()) return;
  std::weak_ptr<ChromiumPage> page;
  {
    std::lock_guard lock(pages_mutex_);
    auto it = pages_.find(session);
    if (it == pages_.end()) return;
    page = it->second;
  }
  loop_.post([page, event = std::move(event)] {
    if (auto p = page.lock()) p->handle_event(event);
  });
}

std::string ChromiumBrowser::attach(const std::string& target_id) {
  auto reply = must(client_->call("Target.attachToTarget", {{"targetId", target_id}, {"flatten", true}}),
                    "cannot attach to the page");
  return text_of(reply.result, "sessionId");
}

std::string ChromiumBrowser::app_window_target() {
  // The app window's page shows up shortly after start.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto reply = must(client_->call("Target.getTargets"), "cannot list the pages");
    if (const auto* infos = reply.result.if_contains("targetInfos"); infos && infos->is_array()) {
      for (const auto& info : infos->as_array()) {
        const auto& o = info.as_object();
        if (text_of(o, "type") == "page" && text_of(o, "url").rfind("data:", 0) == 0) return text_of(o, "targetId");
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  throw std::runtime_error("the app window did not appear");
}

std::shared_ptr<ChromiumPage> ChromiumBrowser::open_page(const PageSettings& settings) {
  std::string target_id;
  if (!headless_ && !app_window_taken_) {
    target_id = app_window_target();
    app_window_taken_ = true;
  } else {
    json::object params{{"url", "about:blank"}};
    if (!headless_) params["newWindow"] = true;
    target_id =
        text_of(must(client_->call("Target.createTarget", std::move(params)), "cannot open a page").result, "targetId");
  }
  const std::string session_id = attach(target_id);
  auto page = std::make_shared<ChromiumPage>(client_, loop_, target_id, session_id);
  {
    std::lock_guard lock(pages_mutex_);
    pages_[session_id] = page;
  }
  std::weak_ptr<ChromiumPage> weak = page;
  page->setup(settings, headless_, [this, weak](const std::string& session, bool attached) {
    std::lock_guard lock(pages_mutex_);
    if (attached) {
      pages_[session] = weak;
    } else {
      pages_.erase(session);
    }
  });
  if (!headless_) size_window(*page, settings);
  return page;
}

void ChromiumBrowser::size_window(ChromiumPage& page, const PageSettings& settings) {
  // The window's frame is whatever the desktop draws; measure it and add it to the client area.
  auto window = must(client_->call("Browser.getWindowForTarget", {{"targetId", page.target_id()}}),
                     "cannot find the page's window");
  const auto frame = page.evaluate_and_wait("[outerWidth - innerWidth, outerHeight - innerHeight]", false);
  int dx = 0, dy = 0;
  if (frame.ok) {
    const auto v = json::parse(frame.json);
    dx = v.as_array()[0].to_number<int>();
    dy = v.as_array()[1].to_number<int>();
  }
  client_->send("Browser.setWindowBounds",
                {{"windowId", window.result.at("windowId")},
                 {"bounds", json::object{{"width", settings.width + dx}, {"height", settings.height + dy}}}});
}

}  // namespace velomarch::chromium
