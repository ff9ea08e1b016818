#include "modules/resources_module.hpp"

#include "modules/module_command.hpp"
#include "modules/resource_table.hpp"
#include "shell/application.hpp"

namespace velomarch::modules {
namespace {

class ResourcesModule final : public shell::CommandExtension {
 public:
  ResourcesModule() : CommandExtension("resources") {
    add_command("close", [this](shell::Invocation&& call) {
      auto rid = arg<ResourceId>(call, "rid");
      if (failed(call, rid)) return;
      reply_status(call, table_->close(*rid));
    });
  }

 protected:
  shell::Status set_up(shell::Application& app, const json::value&) override {
    table_ = ResourceTable::of(app);
    return {};
  }

 private:
  std::shared_ptr<ResourceTable> table_;
};

}  // namespace

std::unique_ptr<shell::Extension> make_resources_module() { return std::make_unique<ResourcesModule>(); }

}  // namespace velomarch::modules
