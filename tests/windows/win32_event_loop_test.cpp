/*
 * Checks the threading rules of Win32EventLoop. Tasks posted from another thread run on the loop
 * thread in the order they were posted. The code given to request_exit, even from a worker, is
 * what run() returns. A loop-only call from a worker aborts the process with a message, and an
 * exception thrown inside a task comes back out of run().
 */
#include "platform/windows/win32/win32_event_loop.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velomarch::windows {
namespace {

TEST(Win32EventLoop, TasksPostedFromWorkersRunOnTheLoopThreadInOrder) {
  Win32EventLoop loop;
  std::vector<int> order;
  std::atomic<bool> all_on_loop{true};
  std::thread worker([&] {
    EXPECT_FALSE(loop.is_loop_thread());
    for (int i = 0; i < 100; ++i)
      loop.post_to_loop([&, i] {
        all_on_loop = all_on_loop && loop.is_loop_thread();
        order.push_back(i);
      });
    // The exit task is posted last from the same thread, so it runs after all 100 tasks.
    loop.post_to_loop([&] { loop.request_exit(0); });
  });
  EXPECT_EQ(loop.run(), 0);
  worker.join();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(all_on_loop);
}

TEST(Win32EventLoop, ExitCodeComesBackFromRun) {
  Win32EventLoop loop;
  loop.post_to_loop([&] { loop.request_exit(7); });
  EXPECT_EQ(loop.run(), 7);
}

TEST(Win32EventLoop, AnExitRequestedFromAWorkerEndsTheLoopItself) {
  Win32EventLoop loop;
  std::thread worker([&] { loop.request_exit(5); });
  // Had the quit gone to the worker's own queue, the loop would never end: a timer bounds the wait.
  const UINT_PTR timer = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(99); });
  // The timer's quit would give 99, so a quit sent to the wrong queue shows up as a wrong code
  // rather than a hang.
  EXPECT_EQ(loop.run(), 5);
  KillTimer(nullptr, timer);
  worker.join();
}

TEST(Win32EventLoopDeathTest, ALoopOnlyCallFromAWorkerFailsLoudly) {
  // The threadsafe style re-runs the test binary for the death check, which suits a statement that
  // starts its own thread.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Win32EventLoop loop;
        std::thread worker([&] { loop.run_pending_tasks(); });
        worker.join();
      },
      "run_pending_tasks called off the event-loop thread");
}

TEST(Win32EventLoop, AnErrorInsideAWindowProcedureIsRethrownFromTheLoop) {
  Win32EventLoop loop;
  loop.post_to_loop([] { throw std::runtime_error("boom in a window procedure"); });
  try {
    loop.run();
    FAIL() << "run() returned normally";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "boom in a window procedure");
  }
}

}  // namespace
}  // namespace velomarch::windows
