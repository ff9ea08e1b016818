// Loop-only calls from any other thread abort with a line naming the call; the fakes belong to the
// test's thread the way a real loop and its webviews belong to the main thread.
#include "core/thread_affinity.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "bridge_test_app.hpp"

namespace velomarch {
namespace {

constexpr const char* kOffLoop = "called off the event-loop thread";

template <class F>
void on_worker(F&& body) {
  std::thread worker(std::forward<F>(body));
  worker.join();
}

class ThreadAffinityDeathTest : public ::testing::Test {
 protected:
  // The test programs start worker threads; a fresh process per death test is the safe style.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST(ThreadAffinity, ChecksAreOnInTestPrograms) { EXPECT_TRUE(thread_checks_enabled()); }

TEST(ThreadAffinity, AnIdBelongsToItsCreatorUntilRebound) {
  LoopThreadId id;
  EXPECT_TRUE(id.is_loop_thread());
  bool on_worker_before = true, on_worker_after = false;
  on_worker([&] {
    on_worker_before = id.is_loop_thread();
    id.bind_to_current_thread();
    on_worker_after = id.is_loop_thread();
  });
  EXPECT_FALSE(on_worker_before);
  EXPECT_TRUE(on_worker_after);
  EXPECT_FALSE(id.is_loop_thread());
}

TEST(ThreadAffinity, FakeLoopRunsPostedTasksOnItsOwnThreadOnly) {
  testing::FakeLoop loop;
  std::thread::id ran_on;
  on_worker([&] { loop.post_to_loop([&] { ran_on = std::this_thread::get_id(); }); });
  EXPECT_EQ(loop.pending(), 1u);
  EXPECT_EQ(loop.run_posted(), 1u);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
  EXPECT_EQ(loop.pending(), 0u);
}

TEST_F(ThreadAffinityDeathTest, ACheckOffTheLoopThreadAbortsNamingTheCall) {
  LoopThreadId loop_thread;
  auto loop_only = [&] { VELOMARCH_ASSERT_LOOP_THREAD(loop_thread); };
  loop_only();  // fine on its own thread
  EXPECT_DEATH(on_worker(loop_only), kOffLoop);
}

// A deliberate loop-only call from a worker thread: the real bridge refuses it loudly.
TEST_F(ThreadAffinityDeathTest, PreparingAWebviewFromAWorkerFails) {
  testing::TestApp t;
  auto second = std::make_shared<testing::FakeWebview>("second", "main");
  EXPECT_DEATH(on_worker([&] { bridge::prepare_webview(*t.app, t.app->services(), second); }),
               "prepare_webview called off");
}

TEST_F(ThreadAffinityDeathTest, SchemeRequestsFromAWorkerFail) {
  testing::TestApp t;
  EXPECT_DEATH(on_worker([&] { (void)t.webview->request("ipc", t.ipc_request("greet")); }),
               "handle_scheme_request called off");
}

TEST_F(ThreadAffinityDeathTest, TheFakeWebviewCatchesLoopOnlyCallsFromWorkers) {
  testing::FakeWebview webview;
  EXPECT_DEATH(on_worker([&] { webview.navigate(*Url::parse("https://app.velomarch.com/")); }), kOffLoop);
  EXPECT_DEATH(on_worker([&] { webview.add_document_script("1"); }), kOffLoop);
}

}  // namespace
}  // namespace velomarch
