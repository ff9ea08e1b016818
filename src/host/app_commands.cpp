#include "host/app_commands.hpp"

#include "shell/command_args.hpp"

namespace velomarch {
namespace {

constexpr std::string_view kGreet = "greet";

CallOutcome greet(const CallBody& args) {
  auto name = extract_arg<std::string_view>(args, kGreet, "name");
  if (!name) return CallOutcome::fail(name.error());
  constexpr std::string_view kBefore = "Hello, ", kAfter = "! You've been greeted from the native side!";
  std::string greeting;
  greeting.reserve(kBefore.size() + name->size() + kAfter.size());
  greeting.append(kBefore).append(*name).append(kAfter);
  return CallOutcome::ok_json(json_quote(greeting));
}

}  // namespace

std::optional<CallOutcome> run_app_command(std::string_view name, const CallBody& args) {
  if (name == kGreet) return greet(args);
  return std::nullopt;
}

}  // namespace velomarch
