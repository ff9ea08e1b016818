#include "shell/task_runtime.hpp"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <cstdio>
#include <exception>
#include <thread>

namespace velomarch::shell {

struct TaskRuntime::Impl {
  explicit Impl(std::size_t threads) : pool(threads) {}
  boost::asio::thread_pool pool;
};

namespace {
std::size_t pool_size(std::size_t requested) {
  if (requested) return requested;
  return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}
}  // namespace

TaskRuntime::TaskRuntime(std::size_t threads) : impl_(std::make_unique<Impl>(pool_size(threads))) {}

TaskRuntime::~TaskRuntime() { join(); }

void TaskRuntime::spawn(UniqueFunction<void()> task) {
  boost::asio::post(impl_->pool, [task = std::move(task)]() mutable {
    // An escaping exception would end the worker and the process; whatever the task owned (a
    // reply route among it) has been released by the time it lands here.
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "velomarch: an asynchronous task failed: %s\n", e.what());
    } catch (...) {
      std::fputs("velomarch: an asynchronous task failed\n", stderr);
    }
  });
}

void TaskRuntime::join() { impl_->pool.join(); }

}  // namespace velomarch::shell
