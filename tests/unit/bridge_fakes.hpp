#pragma once
// Test doubles of the platform interfaces: a webview that records what the native side hands it,
// and an event loop. Both belong to the thread that created them (the test's own), as a real loop
// and its webviews belong to the main thread: a loop-only call from a worker fails the thread check.
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/thread_affinity.hpp"
#include "shell/event_loop.hpp"
#include "shell/webview.hpp"

namespace velomarch::testing {

class FakeLoop final : public shell::EventLoop {
 public:
  // Posted tasks wait, as on a real loop, until the loop thread runs them with run_posted().
  void post_to_loop(shell::LoopTask task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  bool is_loop_thread() const override { return thread_.is_loop_thread(); }

  // Runs what has been posted so far, including tasks those post; returns how many ran.
  std::size_t run_posted() {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    std::size_t ran = 0;
    while (true) {
      std::deque<shell::LoopTask> batch;
      {
        std::lock_guard lock(mutex_);
        batch.swap(tasks_);
      }
      if (batch.empty()) return ran;
      for (auto& task : batch) task();
      ran += batch.size();
    }
  }
  std::size_t pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }

 private:
  LoopThreadId thread_;
  mutable std::mutex mutex_;
  std::deque<shell::LoopTask> tasks_;
};

class FakeWebview final : public shell::Webview {
 public:
  explicit FakeWebview(std::string label = "main", std::string window_label = "main")
      : label_(std::move(label)), window_label_(std::move(window_label)) {}

  const std::string& label() const override { return label_; }
  const std::string& window_label() const override { return window_label_; }
  void add_document_script(std::string script) override {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    document_scripts.push_back(std::move(script));
  }
  void register_scheme(std::string name, shell::SchemeHandler handler) override {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    scheme_order.push_back(name);
    schemes[std::move(name)] = std::move(handler);
  }
  void on_message(shell::MessageHandler handler) override {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    message_handler = std::move(handler);
  }
  void navigate(const Url& url) override {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    url_ = url;
  }
  Url url() const override {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    return url_;
  }
  shell::PhysicalRect bounds() const override {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    return rect;
  }

  void evaluate_script(std::string script) override {
    std::lock_guard lock(mutex_);
    evaluated_.push_back(std::move(script));
  }
  void evaluate_script(std::string script, shell::EvaluationDone done) override {
    std::string failure;
    {
      std::lock_guard lock(mutex_);
      evaluated_.push_back(std::move(script));
      failure = evaluation_failure;
    }
    if (failure.empty())
      done(std::string("null"));
    else
      done(Error{failure});
  }

  shell::DocumentNumber document() const override {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    return document_;
  }
  void on_document_created(shell::DocumentCreatedHandler handler) override {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    document_handler_ = std::move(handler);
  }
  // Scripts for a document that has gone are never made; the fake counts them.
  void evaluate_script_in(shell::DocumentNumber document, shell::ScriptMaker make) override {
    if (document != document_) {
      std::lock_guard lock(mutex_);
      dropped_.push_back("for document " + std::to_string(document));
      return;
    }
    evaluate_script(make());
  }
  // A navigation or reload: the page now shows a new document.
  void new_document() {
    VELOMARCH_ASSERT_LOOP_THREAD(thread_);
    const shell::DocumentNumber now = ++document_;
    if (document_handler_) document_handler_(now);
  }
  std::vector<std::string> dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
  }

  std::vector<std::string> evaluated() const {
    std::lock_guard lock(mutex_);
    return evaluated_;
  }
  void clear_evaluated() {
    std::lock_guard lock(mutex_);
    evaluated_.clear();
  }

  // Sends a request to one of the registered schemes and returns the answers given so far
  // (synchronous handlers answer at once; asynchronous ones later, into the same list).
  std::shared_ptr<std::vector<shell::SchemeResponse>> request(const std::string& scheme, shell::SchemeRequest r) {
    auto answers = std::make_shared<std::vector<shell::SchemeResponse>>();
    auto lock = std::make_shared<std::mutex>();
    schemes.at(scheme)(std::move(r), [answers, lock](shell::SchemeResponse response) {
      std::lock_guard guard(*lock);
      answers->push_back(std::move(response));
    });
    return answers;
  }
  void post_message(std::string text, Url sender) { message_handler(std::move(text), std::move(sender)); }

  std::vector<std::string> document_scripts;
  std::vector<std::string> scheme_order;
  std::map<std::string, shell::SchemeHandler> schemes;
  shell::MessageHandler message_handler;
  std::string evaluation_failure;  // non-empty: every evaluation with a result fails with it
  shell::PhysicalRect rect;        // what bounds() reports

 private:
  std::string label_, window_label_;
  LoopThreadId thread_;
  Url url_;
  // Read by replies from any thread, as a real webview reads it on its loop.
  std::atomic<shell::DocumentNumber> document_ = 0;
  shell::DocumentCreatedHandler document_handler_;
  mutable std::mutex mutex_;
  std::vector<std::string> evaluated_;
  std::vector<std::string> dropped_;
};

}  // namespace velomarch::testing
