#include "bridge/close_request.hpp"

namespace velomarch::bridge {
namespace {
bool names_own_window(const wire::PageCall& call, std::string_view command, std::string_view window_label) {
  if (call.cmd != command) return false;
  const auto* args = std::get_if<json::value>(&call.body);
  if (!args || !args->is_object()) return false;
  const auto* label = args->as_object().if_contains("label");
  return label && label->is_string() && std::string_view(label->get_string()) == window_label;
}
}  // namespace

bool is_close_answer(const wire::PageCall& call, std::string_view window_label) {
  return names_own_window(call, kCloseAnswerCommand, window_label);
}

bool is_close_prevented_answer(const wire::PageCall& call, std::string_view window_label) {
  return names_own_window(call, kClosePreventedCommand, window_label);
}

LoopTimer::~LoopTimer() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  wake_.notify_all();
  thread_.join();
}

void LoopTimer::after(std::chrono::milliseconds delay, std::function<void()> task) {
  std::lock_guard lock(mutex_);
  due_.emplace(std::chrono::steady_clock::now() + delay, std::move(task));
  if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { run(stop); });
  wake_.notify_all();
}

void LoopTimer::run(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (due_.empty()) {
      wake_.wait(lock, stop, [&] { return !due_.empty(); });
      continue;
    }
    const auto first = due_.begin()->first;
    if (std::chrono::steady_clock::now() < first) {
      wake_.wait_until(lock, stop, first, [&] { return !due_.empty() && due_.begin()->first < first; });
      continue;
    }
    auto task = std::move(due_.begin()->second);
    due_.erase(due_.begin());
    loop_.post_to_loop([task = std::move(task)] { task(); });
  }
}

}  // namespace velomarch::bridge
