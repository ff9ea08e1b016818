#pragma once
// The application's commands as the builder's command handler: a synchronous runner that answers
// nothing for names it does not know.
#include <functional>
#include <optional>
#include <string_view>

#include "shell/invocation.hpp"

namespace velomarch::bridge {

using AppCommandRunner =
    std::function<std::optional<wire::CallOutcome>(std::string_view name, const wire::CallBody& args)>;

shell::CommandHandler app_command_handler(AppCommandRunner run);

}  // namespace velomarch::bridge
