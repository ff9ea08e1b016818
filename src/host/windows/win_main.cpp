// Process entry of velomarch.exe: the start-up sequence, from the builder to the event loop's end.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "config/application_context.hpp"
#include "host/startup.hpp"
#include "host/windows/windows_startup.hpp"
#include "platform/windows/app_user_model_id.hpp"
#include "platform/windows/opener/windows_opener.hpp"
#include "platform/windows/win32/context_thread.hpp"

namespace {

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  ExitProcess(101);
}

int run() {
  using namespace velomarch;
  // Command-line arguments are ignored: the program reads no option of its own.
  shell::ApplicationBuilder builder = host::product_builder(windows::make_windows_opener());

  auto outcome = windows::build_context_on_thread([] { return build_application_context(PageAssetTable{}); });
  if (auto* e = std::get_if<windows::ThreadNotCreated>(&outcome)) fatal(e->message);
  if (auto* e = std::get_if<windows::BuilderFailed>(&outcome))
    fatal("building the application context failed: " + e->message);

  // Before any window and before the runtime is looked for; without it the windows still work, only
  // grouped under the exe's own id.
  (void)windows::set_app_user_model_id(std::get<ApplicationContext>(outcome).config.identifier);

  return windows::run_application(std::move(builder), std::move(std::get<ApplicationContext>(outcome)));
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    const int code = run();
    std::fflush(stderr);
    ExitProcess(static_cast<UINT>(code));
  } catch (const std::exception& e) {
    fatal(e.what());
  } catch (...) {
    fatal("an unknown error occurred while running the application");
  }
}
