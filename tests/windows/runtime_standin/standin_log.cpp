#include "runtime_standin/standin_log.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace velomarch::standin {
namespace {

std::mutex lock;
std::string calls;
// In a timed run the lines wait in memory until the first navigation, so that writing the file is
// not part of the start-up being timed (the program makes ten times the floor's calls).
std::string unwritten;

std::wstring log_path() {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"VELOMARCH_STANDIN_LOG", path, MAX_PATH);
  return n > 0 && n < MAX_PATH ? std::wstring(path, n) : std::wstring();
}

void append(const std::wstring& path, std::string_view text, const wchar_t* mode) {
  if (FILE* f = _wfopen(path.c_str(), mode)) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}

// The runtime delivers completions and events through the UI thread's message loop, as posted
// messages: they come before timers and painting, and in the order they were sent. One message is
// in flight per thread at a time, so no number of tasks can fill the thread's message queue.
constexpr UINT kRunTask = WM_APP;
constexpr wchar_t kTaskClass[] = L"VelomarchStandinTasks";
thread_local std::deque<std::function<void()>> tasks;

LRESULT CALLBACK task_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != kRunTask) return DefWindowProcW(window, message, wparam, lparam);
  if (tasks.empty()) return 0;
  std::function<void()> task = std::move(tasks.front());
  tasks.pop_front();
  if (!tasks.empty()) PostMessageW(window, kRunTask, 0, 0);
  task();
  return 0;
}

HWND task_window() {
  thread_local HWND window = nullptr;
  if (window && IsWindow(window)) return window;
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&task_window_proc), &module);
  // Registered once per process: the runtime's library stays loaded until the process ends.
  static const bool registered = [module] {
    WNDCLASSW c{};
    c.lpfnWndProc = task_window_proc;
    c.hInstance = module;
    c.lpszClassName = kTaskClass;
    return RegisterClassW(&c) != 0;
  }();
  if (registered) window = CreateWindowExW(0, kTaskClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, module, nullptr);
  return window;
}

}  // namespace

void record(const std::string& line) {
  std::lock_guard<std::mutex> guard(lock);
  calls += line + "\n";
  const std::wstring path = log_path();
  if (path.empty()) return;
  unwritten += line + "\n";
  if (timing_requested()) return;
  append(path, unwritten, L"ab");
  unwritten.clear();
}

namespace {
void write_unwritten() {
  std::lock_guard<std::mutex> guard(lock);
  if (const std::wstring path = log_path(); !path.empty() && !unwritten.empty()) append(path, unwritten, L"ab");
  unwritten.clear();
}
}  // namespace

std::string recorded() {
  std::lock_guard<std::mutex> guard(lock);
  return calls;
}

std::string keep_file(const std::string& name, std::string_view text) {
  std::wstring path = log_path();
  if (path.empty()) return {};
  if (timing_requested()) return name;  // not written in a timed run, as above
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + widen(name);
  append(path, text, L"wb");
  return name;
}

void later(std::function<void()> task) {
  const HWND window = task_window();
  tasks.push_back(std::move(task));
  if (tasks.size() > 1) return;  // the message in flight runs it in turn
  if (!window || !PostMessageW(window, kRunTask, 0, 0)) {
    std::fprintf(stderr, "runtime stand-in: cannot post a completion (error %lu)\n", GetLastError());
    std::abort();
  }
}

bool timing_requested() { return GetEnvironmentVariableW(L"VELOMARCH_STANDIN_TIMING", nullptr, 0) > 0; }

void record_time(const char* moment) {
  if (!timing_requested()) return;
  const auto ms = [](const FILETIME& t) {
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
  };
  FILETIME now, created, exited, kernel, user;
  GetSystemTimePreciseAsFileTime(&now);
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) created = now;
  constexpr double kUnixEpochMs = 11644473600000.0;  // from 1601-01-01 to 1970-01-01
  char line[160];
  std::snprintf(line, sizeof line, "Timing.%s since_creation_ms=%.3f unix_ms=%.3f", moment,
                ms(now) - ms(created), ms(now) - kUnixEpochMs);
  record(line);
  if (std::string_view(moment) == "Navigate") write_unwritten();
}

LPWSTR co_string(std::wstring_view text) {
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
  if (!out) return nullptr;
  std::memcpy(out, text.data(), text.size() * sizeof(wchar_t));
  out[text.size()] = L'\0';
  return out;
}

}  // namespace velomarch::standin
