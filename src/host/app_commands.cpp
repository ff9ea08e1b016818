#include "host/app_commands.hpp"

#include "shell/command_args.hpp"

namespace velomarch {
namespace {

constexpr std::string_view kGreet = "greet";

wire::CallOutcome greet(const wire::CallBody& args) {
  auto name = extract_arg<std::string_view>(args, kGreet, "name");
  if (!name) return wire::CallOutcome::fail(name.error());
  // The reply is the greeting as a JSON string, written straight into one buffer.
  constexpr std::string_view kBefore = "\"Hello, ", kAfter = "! You've been greeted from the native side!\"";
  std::string reply;
  reply.reserve(kBefore.size() + name->size() + kAfter.size());
  reply.append(kBefore);
  append_json_escaped(reply, *name);
  reply.append(kAfter);
  return wire::CallOutcome::ok_json(std::move(reply));
}

}  // namespace

std::optional<wire::CallOutcome> run_app_command(std::string_view name, const wire::CallBody& args) {
  if (name == kGreet) return greet(args);
  return std::nullopt;
}

}  // namespace velomarch
