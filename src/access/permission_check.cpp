/*
 * Decides, for each page call, whether it may run and where it goes. check_call classifies the
 * page URL as local or remote and asks the authority for the command's grants. It then either
 * refuses the call or returns a Dispatch carrying those grants. Commands with the "plugin:" prefix
 * are split into an extension name and a bare command; all other commands go to the application.
 */
#include "access/permission_check.hpp"

#include "wire/wire_names.hpp"

namespace velomarch::access {
namespace {

constexpr std::string_view kExtensionPrefix = "plugin:";

bool names_extension(std::string_view command) {
  return command.size() >= kExtensionPrefix.size() && command.starts_with(kExtensionPrefix);
}

// "plugin:<extension>|<command>[|...]": the command is the text between the first and second "|".
Dispatch extension_dispatch(std::string_view command, std::optional<std::vector<CommandGrant>> grants) {
  // Reached only after names_extension has matched, so the prefix is known to be present and
  // substr cannot throw.
  std::string_view rest = command.substr(kExtensionPrefix.size());
  const auto bar = rest.find('|');
  std::string_view extension = rest.substr(0, bar);
  std::string_view extension_command;
  if (bar != std::string_view::npos) {
    extension_command = rest.substr(bar + 1);
    // Example: "plugin:opener|open_url|x" gives extension "opener" and command "open_url".
    // "plugin:opener", with no bar, gives extension "opener" and an empty command.
    extension_command = extension_command.substr(0, extension_command.find('|'));
  }
  return Dispatch{Dispatch::Target::Extension, std::string(extension), std::string(extension_command),
                  std::move(grants)};
}

}  // namespace

std::variant<Dispatch, Refusal> check_call(const PermissionAuthority& authority, const OriginRules& rules,
                                           const CheckRequest& request) {
  const CallOrigin::Kind origin = classify_origin_kind(request.page_url, rules);
  auto grants =
      authority.resolve_access(request.command, request.window_label, request.webview_label, origin, request.page_url);
  const bool extension = names_extension(request.command);

  // Without an application manifest the application's own commands are open to local pages.
  const bool application_pass =
      !extension && origin == CallOrigin::Kind::Local && !authority.has_application_manifest();
  // The channel-fetch command is never refused here. When it has no grants it is still dispatched,
  // with grants left as nullopt.
  if (!application_pass && !grants && request.command != wire::kFetchChannelDataCommand)
    return Refusal{"Command " + std::string(request.command) + " not allowed by ACL"};

  // The grants travel with the Dispatch, so the handler can read the rules that admitted the call.
  if (extension) return extension_dispatch(request.command, std::move(grants));
  return Dispatch{Dispatch::Target::Application, {}, {}, std::move(grants)};
}

std::string not_found_message(std::string_view name) { return "Command " + std::string(name) + " not found"; }

}  // namespace velomarch::access
