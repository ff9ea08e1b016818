#pragma once
// An extension: a named owner of commands, of a page script and of its own state.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "core/thread_affinity.hpp"
#include "shell/invocation.hpp"

namespace velomarch::shell {

class Application;

// A custom scheme an extension serves in every webview, ahead of the shell's own.
struct ExtensionScheme {
  std::string name;
  SchemeHandler handler;
};

class Extension {
 public:
  explicit Extension(std::string name, std::optional<std::string> page_script = std::nullopt)
      : name_(std::move(name)), page_script_(std::move(page_script)) {}
  virtual ~Extension() = default;
  Extension(const Extension&) = delete;
  Extension& operator=(const Extension&) = delete;

  const std::string& name() const { return name_; }
  // Injected into every page after the bridge's own scripts.
  const std::optional<std::string>& page_script() const { return page_script_; }
  virtual std::vector<ExtensionScheme> schemes() const { return {}; }

  // Extensions are initialised at registration and again once the list is complete; their
  // set-up runs the first time only.
  VELOMARCH_LOOP_THREAD Status initialize(Application& app, const json::value& config);
  bool initialized() const { return initialized_; }

  // See CommandHandler: false leaves the invocation untouched.
  VELOMARCH_LOOP_THREAD virtual bool handle(Invocation&& invocation) = 0;

  // The application is about to exit: the event loop has ended after its last window closed.
  VELOMARCH_LOOP_THREAD virtual void on_exit(Application&) {}

 protected:
  virtual Status set_up(Application&, const json::value&) { return {}; }

 private:
  std::string name_;
  std::optional<std::string> page_script_;
  bool initialized_ = false;
};

// The usual shape: a table from command name to a handler that always answers.
class CommandExtension : public Extension {
 public:
  using Command = std::function<void(Invocation&&)>;
  using Extension::Extension;

  CommandExtension& add_command(std::string name, Command command);
  bool knows(std::string_view command) const { return commands_.find(command) != commands_.end(); }
  // In name order; the page-side type declarations are checked against them.
  std::vector<std::string> command_names() const {
    std::vector<std::string> names;
    for (const auto& entry : commands_) names.push_back(entry.first);
    return names;
  }
  bool handle(Invocation&& invocation) override;

 private:
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace velomarch::shell
