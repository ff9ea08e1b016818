// The task runtime runs every spawned task once, on its workers.
#include <gtest/gtest.h>

#include <atomic>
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

}  // namespace
}  // namespace velomarch::shell
