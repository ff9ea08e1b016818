/*
 * Runs an extension's set_up until it succeeds once, and dispatches invocations to commands by
 * name.
 */
#include "shell/extension.hpp"

#include "shell/application.hpp"

namespace velomarch::shell {

Status Extension::initialize(Application& app, const json::value& config) {
  VELOMARCH_ASSERT_LOOP_THREAD(app.loop());
  // Once set-up has succeeded, later calls do nothing. After a failure, set_up runs again on the
  // next call.
  if (initialized_) return {};
  Status status = set_up(app, config);
  if (status) initialized_ = true;
  return status;
}

CommandExtension& CommandExtension::add_command(std::string name, Command command) {
  // A command with the same name replaces the earlier one.
  commands_[std::move(name)] = std::move(command);
  return *this;
}

bool CommandExtension::handle(Invocation&& invocation) {
  auto it = commands_.find(invocation.command);
  // False tells the caller that no command matched; the invocation has not been moved from.
  if (it == commands_.end()) return false;
  it->second(std::move(invocation));
  return true;
}

}  // namespace velomarch::shell
