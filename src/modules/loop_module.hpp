#pragma once
// The base of the modules whose commands act on windows and webviews. Both belong to the loop
// thread, and a call names one by its optional `label`, else its own.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/thread_affinity.hpp"
#include "modules/module_command.hpp"
#include "shell/application.hpp"
#include "shell/extension.hpp"

namespace velomarch::modules {

class LoopModule : public shell::CommandExtension {
 public:
  using CommandExtension::CommandExtension;

  bool handle(shell::Invocation&& call) override {
    VELOMARCH_ASSERT_LOOP_THREAD(app_->loop());
    return CommandExtension::handle(std::move(call));
  }

 protected:
  Status set_up(shell::Application& app, const json::value&) override {
    app_ = &app;
    return {};
  }

  // The entry of `registry` named by the call's `label`, else `own`; null once the call has been
  // answered with the failure.
  template <class Registry>
  auto labelled(shell::Invocation& call, Registry& registry, const std::string& own, std::string_view not_found)
      -> decltype(registry.find(own)) {
    auto label = arg<std::optional<std::string>>(call, "label");
    if (failed(call, label)) return nullptr;
    return named(call, registry, label->value_or(own), not_found);
  }
  template <class Registry>
  auto named(shell::Invocation& call, Registry& registry, const std::string& label, std::string_view not_found)
      -> decltype(registry.find(label)) {
    auto found = registry.find(label);
    if (!found) std::move(call.reply).fail(not_found);
    return found;
  }

  shell::Application* app_ = nullptr;
};

}  // namespace velomarch::modules
