// The task runtime runs every spawned task once, on its workers.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>

#include "shell/task_runtime.hpp"

namespace velomarch::shell {
namespace {

TEST(TaskRuntime, RunsEverySpawnedTaskOnceOffTheCallingThread) {
  std::atomic<int> runs{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  {
    TaskRuntime runtime(2);
    for (int i = 0; i < 500; ++i) {
      runtime.spawn([&, owned = std::make_unique<int>(i)] {
        runs.fetch_add(1);
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
      });
    }
    runtime.join();
  }
  EXPECT_EQ(runs.load(), 500);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

#ifdef __linux__
std::size_t threads_of_this_process() {
  const std::filesystem::directory_iterator tasks("/proc/self/task");
  return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// A program that runs no asynchronous command keeps no worker; a task that finds every worker
// busy gets one of its own, up to the runtime's size.
TEST(TaskRuntime, StartsWorkersOnlyWhenTasksNeedThemUpToItsSize) {
  const std::size_t before = threads_of_this_process();
  std::atomic<int> runs{0};
  {
    TaskRuntime runtime(2);
    EXPECT_EQ(threads_of_this_process(), before) << "a worker started before any task";

    std::promise<void> second_ran;
    std::shared_future<void> second = second_ran.get_future().share();
    runtime.spawn([&runs, second] {
      second.wait();  // busy until the next task has run on another worker
      runs.fetch_add(1);
    });
    EXPECT_EQ(threads_of_this_process(), before + 1);
    runtime.spawn([&runs, &second_ran] {
      runs.fetch_add(1);
      second_ran.set_value();
    });
    EXPECT_EQ(threads_of_this_process(), before + 2);
    runtime.spawn([&runs] { runs.fetch_add(1); });  // both workers exist: it waits for one
    EXPECT_EQ(threads_of_this_process(), before + 2);
    runtime.join();
  }
  EXPECT_EQ(runs.load(), 3);
}
#endif

}  // namespace
}  // namespace velomarch::shell
