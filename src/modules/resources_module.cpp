/*
 * Registers the "resources" extension with one command, close, which reads the numeric `rid`
 * argument and replies with the status of closing that id in the shared table, whatever kind of
 * object it names.
 */
#include "modules/resources_module.hpp"

#include "modules/module_command.hpp"
#include "modules/resource_table.hpp"

namespace velomarch::modules {
namespace {

class ResourcesModule final : public shell::CommandExtension {
 public:
  explicit ResourcesModule(std::shared_ptr<ResourceTable> table)
      : CommandExtension("resources"), table_(std::move(table)) {
    add_command("close", [this](shell::Invocation&& call) {
      auto rid = arg<ResourceId>(call, "rid");
      // A missing or unreadable rid stops the command here, before the table is touched.
      if (failed(call, rid)) return;
      reply_status(call, table_->close(*rid));
    });
  }

 private:
  std::shared_ptr<ResourceTable> table_;
};

}  // namespace

std::unique_ptr<shell::Extension> make_resources_module(std::shared_ptr<ResourceTable> table) {
  return std::make_unique<ResourcesModule>(std::move(table));
}

}  // namespace velomarch::modules
