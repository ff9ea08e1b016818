// Process entry of velomarch.exe.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <optional>

#include "config/application_context.hpp"
#include "platform/windows/dpi.hpp"
#include "platform/windows/webview2/loader.hpp"
#include "platform/windows/webview2/missing_runtime_dialog.hpp"

namespace {
constexpr SIZE_T kContextStackReservation = 8 * 1024 * 1024;

struct ContextThreadResult {
  std::optional<velomarch::ApplicationContext> context;
};

DWORD WINAPI build_context_thread(LPVOID param) {
  auto* result = static_cast<ContextThreadResult*>(param);
  try {
    result->context = velomarch::build_application_context(velomarch::PageAssetTable{});
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "building the application context failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "building the application context failed\n");
  }
  return 1;
}
}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ContextThreadResult result;
  HANDLE thread = CreateThread(nullptr, kContextStackReservation, build_context_thread, &result,
                               STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) {
    std::fprintf(stderr, "unable to create thread with 8MiB stack: error %lu\n", GetLastError());
    return 101;
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  if (!result.context) return 101;
  // Until the window shell exists: its loop declares DPI awareness and asks once for the runtime,
  // and the missing-runtime dialog belongs to creating the main window's webview. It takes this over.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  velomarch::windows::make_process_dpi_aware();
  if (!velomarch::webview2::runtime_installed()) {
    velomarch::webview2::show_missing_runtime_dialog();
    std::fprintf(stderr, "Failed to setup app: Could not find the webview runtime, make sure it is installed\n");
    std::fflush(stderr);
    return 101;
  }
  return 0;
}
