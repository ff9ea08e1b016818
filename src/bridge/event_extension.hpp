#pragma once
// The built-in extension "event": listen, unlisten, emit and emit_to for the page, over the
// application's EventBus.
#include <memory>

#include "bridge/close_request.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/page_scripts.hpp"
#include "shell/extension.hpp"

namespace velomarch::bridge {

class EventExtension final : public shell::CommandExtension {
 public:
  EventExtension(const PageScriptTemplates& scripts, std::shared_ptr<EventBus> bus);
  std::shared_ptr<EventBus> bus() const { return bus_; }

 protected:
  Status set_up(shell::Application& app, const json::value& config) override;

 private:
  void listen(shell::Invocation&& call);
  void unlisten(shell::Invocation&& call);
  void emit(shell::Invocation&& call, bool with_target);

  std::string_view listen_registry_template_;
  std::shared_ptr<EventBus> bus_;
  std::shared_ptr<LoopTimer> timer_;  // the deadlines of unanswered close requests
};

}  // namespace velomarch::bridge
