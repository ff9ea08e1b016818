#include "host/app_commands.hpp"

#include "shell/command_args.hpp"

namespace velomarch {
namespace {

constexpr std::string_view kGreet = "greet";

CallOutcome greet(const CallBody& args) {
  auto name = extract_arg<std::string_view>(args, kGreet, "name");
  if (!name) return CallOutcome::fail(name.error());
  std::string greeting = "Hello, ";
  greeting.append(*name).append("! You've been greeted from the native side!");
  return CallOutcome::ok_json(json_quote(greeting));
}

}  // namespace

std::optional<CallOutcome> run_app_command(std::string_view name, const CallBody& args) {
  if (name == kGreet) return greet(args);
  return std::nullopt;
}

}  // namespace velomarch
