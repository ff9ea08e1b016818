/*
 * Prepares what the application needs before it exists: a random invoke key, the invoke script
 * rendered from a page template with that key, the extensions and the command handler. A key
 * failure is stored in failure_ rather than thrown, and the script is then left unrendered.
 */
#include "shell/application_builder.hpp"

#include "embedded/page_invoke.hpp"
#include "embedded/page_process_ipc_message_fn.hpp"
#include "shell/script_template.hpp"
#include "wire/invoke_key.hpp"
#include "wire/wire_names.hpp"

namespace velomarch::shell {

InvokeScriptSource embedded_invoke_script_source() {
  return {embedded::page_invoke, embedded::page_process_ipc_message_fn};
}

std::string render_invoke_script(const InvokeScriptSource& source, std::string_view invoke_key) {
  TemplateValues values;
  // The names and the key go in as JSON literals, while the serializer goes in raw, so it is
  // spliced into the script as code.
  values.json("os_name", json::string(wire::kOsName))
      .json("fetch_channel_data_command", json::string(wire::kFetchChannelDataCommand))
      .json("invoke_key", json::string(invoke_key))
      .raw("process_ipc_message_fn", std::string(source.serializer));
  return render_script(source.script_template, values);
}

ApplicationBuilder::ApplicationBuilder() : ApplicationBuilder(wire::fill_random, embedded_invoke_script_source()) {}

ApplicationBuilder::ApplicationBuilder(const wire::RandomFill& random, const InvokeScriptSource& source) {
  Result<std::string> key = wire::make_invoke_key(random);
  // On failure, invoke_key_ and invoke_script_ stay empty, and the Application constructor asserts
  // that failure_ is unset.
  if (!key) {
    failure_ = key.error();
    return;
  }
  invoke_key_ = std::move(key).value();
  invoke_script_ = render_invoke_script(source, invoke_key_);
}

ApplicationBuilder& ApplicationBuilder::register_extension(std::unique_ptr<Extension> extension) {
  // The registry replaces any extension of the same name, then appends.
  extensions_.add(std::move(extension));
  return *this;
}

ApplicationBuilder& ApplicationBuilder::set_command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

}  // namespace velomarch::shell
