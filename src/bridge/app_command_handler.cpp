/*
 * Adapts a synchronous runner into a command handler. When the runner returns nullopt, the handler
 * returns false and leaves the reply unanswered.
 */
#include "bridge/app_command_handler.hpp"

namespace velomarch::bridge {

shell::CommandHandler app_command_handler(AppCommandRunner run) {
  return [run = std::move(run)](shell::Invocation&& call) {
    std::optional<wire::CallOutcome> outcome = run(call.command, call.call.body);
    // Declining leaves the reply pending, so the caller can still answer with "not found".
    if (!outcome) return false;
    std::move(call.reply).reply(std::move(*outcome));
    return true;
  };
}

}  // namespace velomarch::bridge
