#pragma once
// The application's own commands (only `greet`), reached through the bridge's application handler.
#include <optional>
#include <string_view>

#include "wire/page_call.hpp"

namespace velomarch {

// Runs an application command synchronously; nullopt when `name` is not one of the application's
// commands (exact, case-sensitive match). Holds no state. [thread-safe]
std::optional<wire::CallOutcome> run_app_command(std::string_view name, const wire::CallBody& args);

// The names run_app_command takes.
inline constexpr std::string_view kAppCommandNames[] = {"greet"};

}  // namespace velomarch
