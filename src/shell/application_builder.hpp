#pragma once
// The application builder: what start-up sets before the application is built.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/extension_registry.hpp"
#include "shell/invocation.hpp"
#include "wire/system_random.hpp"

namespace velomarch::shell {

// The page file the invoke script is rendered from, and the message serialiser it embeds.
struct InvokeScriptSource {
  std::string_view script_template;
  std::string_view serializer;
};
InvokeScriptSource embedded_invoke_script_source();

std::string render_invoke_script(const InvokeScriptSource& source, std::string_view invoke_key);

class ApplicationBuilder {
 public:
  // Draws the invoke key from the system generator and renders the invoke script once. A failing
  // generator does not throw here: building the application reports it.
  ApplicationBuilder();
  ApplicationBuilder(const wire::RandomFill& random, const InvokeScriptSource& source);

  // Replaces any extension of the same name, then appends.
  ApplicationBuilder& register_extension(std::unique_ptr<Extension> extension);
  // The default handles nothing.
  ApplicationBuilder& set_command_handler(CommandHandler handler);

  const ExtensionRegistry& extensions() const { return extensions_; }
  const std::optional<std::string>& failure() const { return failure_; }
  const std::string& invoke_key() const { return invoke_key_; }
  const std::string& invoke_script() const { return invoke_script_; }

 private:
  friend class Application;
  std::optional<std::string> failure_;
  std::string invoke_key_;
  std::string invoke_script_;
  ExtensionRegistry extensions_;
  CommandHandler handler_;
};

}  // namespace velomarch::shell
