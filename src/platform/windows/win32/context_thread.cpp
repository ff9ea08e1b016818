/*
 * Runs the application-context builder on a separate thread that reserves an 8 MiB stack, while
 * the calling thread blocks. The two threads share a Job that lives on the caller's stack. The new
 * thread writes its result or its error into the Job, and the caller reads the Job only after the
 * thread has ended.
 */
#include "platform/windows/win32/context_thread.hpp"

#include <exception>

#include "platform/windows/system_function.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/win32/system_error.hpp"

namespace velomarch::windows {
namespace {
struct Job {
  std::function<ApplicationContext()> builder;
  std::optional<ContextOutcome> outcome;
};

// The thread's entry point. It names the thread when the system offers SetThreadDescription, runs
// the builder, and always returns 0, because the outcome travels through the Job rather than the
// exit code.
DWORD WINAPI context_thread_main(void* param) {
  auto* job = static_cast<Job*>(param);
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // Windows 10 1607+; older systems simply leave the thread unnamed.
  if (auto set_name = system_function<SetThreadDescriptionFn>(L"kernel32.dll", "SetThreadDescription"))
    set_name(GetCurrentThread(), kContextThreadName);
  // No exception may leave a thread's entry function, so each one is caught and stored as a
  // BuilderFailed carrying its what() text.
  try {
    job->outcome.emplace(job->builder());
  } catch (const std::exception& e) {
    job->outcome.emplace(BuilderFailed{e.what()});
  } catch (...) {
    job->outcome.emplace(BuilderFailed{"unknown error"});
  }
  return 0;
}
}  // namespace

ContextOutcome build_context_on_thread(std::function<ApplicationContext()> builder,
                                       const ThreadCreator& create_thread) {
  // The Job stays valid for the thread because this function does not return until the thread has
  // ended.
  Job job{std::move(builder), std::nullopt};
  // The size is a reservation: the thread commits pages as it goes, like the main thread.
  HANDLE thread = create_thread
                      ? create_thread(context_thread_main, &job, kContextStackReservation,
                                      STACK_SIZE_PARAM_IS_A_RESERVATION)
                      : CreateThread(nullptr, kContextStackReservation, context_thread_main, &job,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  // The reason from GetLastError is appended to the message.
  if (!thread) return ThreadNotCreated{"unable to create thread with 8MiB stack: " + last_error_text()};
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  // A thread that ended without storing an outcome is reported as a builder failure instead of
  // leaving the variant empty.
  if (!job.outcome) return BuilderFailed{"the context thread ended without a result"};
  return std::move(*job.outcome);
}

}  // namespace velomarch::windows
