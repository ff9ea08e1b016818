/*
 * Runs the main thread's Win32 message pump and lets any thread hand it work. post_to_loop queues
 * a task under the mutex and posts one kRunTasks message to a hidden message-only window;
 * window_proc then runs the whole batch on the loop thread. Exceptions parked by raise_fatal are
 * rethrown from run, right after the dispatch that raised them or once the loop ends.
 */
#include "platform/windows/win32/win32_event_loop.hpp"

#include <stdexcept>

namespace velomarch::windows {
namespace {
constexpr UINT kRunTasks = WM_APP + 1;
constexpr wchar_t kMessageClass[] = L"VelomarchLoopMessages";
}  // namespace

Win32EventLoop::Win32EventLoop() : thread_id_(GetCurrentThreadId()) {
  WNDCLASSEXW wc{sizeof(wc)};
  wc.lpfnWndProc = window_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kMessageClass;
  RegisterClassExW(&wc);  // a second loop in the same process finds the class already there
  message_window_ = CreateWindowExW(0, kMessageClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
  if (!message_window_) throw std::runtime_error("failed to create the event loop's message window");
}

Win32EventLoop::~Win32EventLoop() {
  if (message_window_) DestroyWindow(message_window_);
}

LRESULT CALLBACK Win32EventLoop::window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32EventLoop*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (self && msg == kRunTasks) {
    return guarded(*self, 0, [&] {
      self->run_pending_tasks();
      return LRESULT{0};
    });
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

void Win32EventLoop::post_to_loop(shell::LoopTask task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  // The flag collapses a burst of posts into one wake-up message. If PostMessageW fails, the flag
  // stays false, so the next post tries again.
  if (!wake_posted_) wake_posted_ = PostMessageW(message_window_, kRunTasks, 0, 0) != 0;
}

bool Win32EventLoop::is_loop_thread() const { return GetCurrentThreadId() == thread_id_; }

void Win32EventLoop::run_pending_tasks() {
  VELOMARCH_ASSERT_LOOP_THREAD(*this);
  std::deque<shell::LoopTask> batch;
  {
    std::lock_guard lock(mutex_);
    // Swapping takes the whole queue under the lock and runs it outside the lock. A task may then
    // post new tasks without deadlock: they land in the emptied deque, and because the flag was
    // reset they get a fresh wake-up.
    batch.swap(tasks_);
    wake_posted_ = false;
  }
  for (auto& task : batch) task();
}

int Win32EventLoop::run() {
  VELOMARCH_ASSERT_LOOP_THREAD(*this);
  MSG msg;
  while (true) {
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == -1) throw std::runtime_error("GetMessageW failed: error " + std::to_string(GetLastError()));
    if (got == 0) break;
    if (filtered(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (fatal_) std::rethrow_exception(std::exchange(fatal_, nullptr));
  }
  if (fatal_) std::rethrow_exception(std::exchange(fatal_, nullptr));
  return static_cast<int>(msg.wParam);
}

bool Win32EventLoop::filtered(MSG& msg) {
  for (auto& filter : filters_)
    if (filter(msg)) return true;
  return false;
}

// PostQuitMessage ends the message loop of the thread that calls it, so it must run on ours.
void Win32EventLoop::request_exit(int code) {
  if (is_loop_thread())
    PostQuitMessage(code);
  else
    post_to_loop([code] { PostQuitMessage(code); });
}

void Win32EventLoop::raise_fatal(std::exception_ptr error) {
  VELOMARCH_ASSERT_LOOP_THREAD(*this);
  if (!fatal_) fatal_ = std::move(error);
  // Wake the loop even if no further message would arrive.
  PostThreadMessageW(thread_id_, WM_NULL, 0, 0);
}

}  // namespace velomarch::windows
