/*
 * Builds the application by moving the key, script, extensions and handler out of a builder that
 * succeeded. Extension set-up and the command handler run on the event-loop thread. Each
 * extension's configuration is looked up by the extension's own name.
 */
#include "shell/application.hpp"

#include <cassert>

namespace velomarch::shell {

Application::Application(ApplicationBuilder&& builder, ApplicationContext context, EventLoop& loop,
                         std::size_t worker_threads)
    : context_(std::move(context)),
      invoke_key_(std::move(builder.invoke_key_)),
      invoke_script_(std::move(builder.invoke_script_)),
      extensions_(std::move(builder.extensions_)),
      handler_(std::move(builder.handler_)),
      loop_(loop),
      tasks_(worker_threads) {
  // Only debug builds check this. A failed builder has an empty invoke key and script.
  assert(!builder.failure_);
}

Status Application::register_extension(std::unique_ptr<Extension> extension) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  Extension& added = extensions_.add(std::move(extension));
  // The extension stays registered even if its set-up fails; only the returned status reports the
  // failure.
  return added.initialize(*this, context_.config.extension_config(added.name()));
}

Status Application::initialize_extensions() {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  for (const auto& extension : extensions_) {
    // Stops at the first failure, so later extensions stay uninitialised. On a retry, extensions
    // already set up return early, because initialize skips them.
    if (Status s = extension->initialize(*this, context_.config.extension_config(extension->name())); !s) return s;
  }
  return {};
}

bool Application::run_command_handler(Invocation&& invocation) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop_);
  // False when no handler was set, or when the handler declined the invocation.
  return handler_ && handler_(std::move(invocation));
}

}  // namespace velomarch::shell
