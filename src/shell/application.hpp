#pragma once
// The built application: its context, extensions, command handler, windows and webviews, task
// runtime and shared state. build_application() (modules layer) puts it together.
#include <memory>
#include <string>

#include "config/application_context.hpp"
#include "shell/application_builder.hpp"
#include "shell/event_loop.hpp"
#include "shell/extension_registry.hpp"
#include "shell/labelled_set.hpp"
#include "shell/state_store.hpp"
#include "shell/task_runtime.hpp"
#include "shell/webview.hpp"
#include "shell/window.hpp"

namespace velomarch::shell {

class Application {
 public:
  // `builder` must not have failed (see ApplicationBuilder::failure()).
  Application(ApplicationBuilder&& builder, ApplicationContext context, EventLoop& loop,
              std::size_t worker_threads = 0);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Fixed once built, so readable anywhere.
  const ApplicationContext& context() const { return context_; }
  const std::string& invoke_key() const { return invoke_key_; }
  const std::string& invoke_script() const { return invoke_script_; }
  const ExtensionRegistry& extensions() const { return extensions_; }

  // Registers (replace, then append) and initialises at once; an error fails the build.
  VELOMARCH_LOOP_THREAD Status register_extension(std::unique_ptr<Extension> extension);
  // Initialises every extension in list order with its configuration value.
  VELOMARCH_LOOP_THREAD Status initialize_extensions();
  VELOMARCH_LOOP_THREAD bool run_command_handler(Invocation&& invocation);

  EventLoop& loop() { return loop_; }
  TaskRuntime& tasks() { return tasks_; }
  LabelledSet<Webview>& webviews() { return webviews_; }
  LabelledSet<Window>& windows() { return windows_; }
  StateStore& state() { return state_; }

 private:
  ApplicationContext context_;
  std::string invoke_key_;
  std::string invoke_script_;
  ExtensionRegistry extensions_;
  CommandHandler handler_;
  EventLoop& loop_;
  LabelledSet<Webview> webviews_;
  LabelledSet<Window> windows_;
  StateStore state_;
  // Last, so its workers are joined before anything they may touch goes away.
  TaskRuntime tasks_;
};

}  // namespace velomarch::shell
