#pragma once
// Worker threads on which asynchronous commands run and from which they may reply.
#include <cstddef>
#include <memory>

#include "core/thread_affinity.hpp"
#include "core/unique_function.hpp"

namespace velomarch::shell {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t threads = 0);  // 0: one per hardware thread, at least two
  ~TaskRuntime();                                 // finishes queued tasks, then joins
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  VELOMARCH_ANY_THREAD void spawn(UniqueFunction<void()> task);
  // Waits until every spawned task has run; no task may be spawned afterwards.
  void join();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velomarch::shell
