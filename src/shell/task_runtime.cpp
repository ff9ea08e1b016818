#include "shell/task_runtime.hpp"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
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
  boost::asio::post(impl_->pool, [task = std::move(task)]() mutable { task(); });
}

void TaskRuntime::join() { impl_->pool.join(); }

}  // namespace velomarch::shell
