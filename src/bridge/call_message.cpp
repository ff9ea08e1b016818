#include "bridge/call_message.hpp"

#include "bridge/json_reader.hpp"
#include "shell/command_args.hpp"

namespace velomarch::bridge {
namespace {

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

const json::value* field(const json::object& o, std::string_view name) {
  auto it = o.find(json::string_view(name.data(), name.size()));
  return it == o.end() ? nullptr : &it->value();
}

Result<std::string> string_field(const json::object& o, std::string_view name) {
  const json::value* v = field(o, name);
  if (!v) return Error{missing_field(name)};
  if (!v->is_string()) return Error{invalid_type(*v, "a string")};
  return std::string(v->get_string());
}

Result<wire::CallbackId> callback_field(const json::object& o, std::string_view name) {
  const json::value* v = field(o, name);
  if (!v) return Error{missing_field(name)};
  auto id = ArgConverter<wire::CallbackId>{}(*v);
  if (!id) return Error{id.error()};
  return *id;
}

Result<CallOptions> read_options(const json::value* v) {
  CallOptions options;
  if (!v || v->is_null()) return options;
  if (!v->is_object()) return Error{invalid_type(*v, "struct CallOptions")};
  const json::object& o = v->get_object();
  if (const json::value* headers = field(o, "headers"); headers && !headers->is_null()) {
    if (!headers->is_object()) return Error{invalid_type(*headers, "a map")};
    for (const auto& member : headers->get_object()) {
      if (!member.value().is_string()) return Error{invalid_type(member.value(), "a string")};
      options.headers.emplace(std::string(member.key()), std::string(member.value().get_string()));
    }
  }
  if (const json::value* blocked = field(o, "customProtocolIpcBlocked"); blocked && !blocked->is_null()) {
    if (!blocked->is_bool()) return Error{invalid_type(*blocked, "a boolean")};
    options.custom_protocol_ipc_blocked = blocked->get_bool();
  }
  return options;
}
}  // namespace

Result<CallMessage> parse_call_message(std::string_view text) {
  auto parsed = read_json(text);
  if (!parsed) return Error{parsed.error()};
  const json::value& root = parsed.value();
  if (!root.is_object()) return Error{invalid_type(root, "struct CallMessage")};
  const json::object& o = root.get_object();

  CallMessage m;
  auto cmd = string_field(o, "cmd");
  if (!cmd) return Error{cmd.error()};
  auto callback = callback_field(o, "callback");
  if (!callback) return Error{callback.error()};
  auto error = callback_field(o, "error");
  if (!error) return Error{error.error()};
  auto options = read_options(field(o, "options"));
  if (!options) return Error{options.error()};
  const json::value* payload = field(o, "payload");
  if (!payload) return Error{missing_field("payload")};
  auto key = string_field(o, "__SHELL_INVOKE_KEY__");
  if (!key) return Error{key.error()};

  m.cmd = std::move(cmd).value();
  m.callback = callback.value();
  m.error = error.value();
  m.options = std::move(options).value();
  m.payload = *payload;
  m.invoke_key = std::move(key).value();
  return m;
}

std::string console_error_script(std::string_view message) { return "console.error(" + json_quote(message) + ")"; }

}  // namespace velomarch::bridge
