#pragma once
// Builds the application from the builder and the context: the services every extension needs,
// the built-in extensions (each initialised as it is registered), the bridge and its channel
// extension, then every extension initialised in list order with its configuration value.
#include <functional>
#include <memory>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "bridge/services.hpp"
#include "config/application_context.hpp"
#include "core/result.hpp"
#include "modules/app_listeners.hpp"
#include "modules/path_platform.hpp"
#include "modules/resource_table.hpp"
#include "shell/application.hpp"
#include "shell/application_builder.hpp"
#include "shell/event_loop.hpp"

namespace velomarch::modules {

// The bridge's services and those of the built-in modules; every one of them is always there.
struct Services : bridge::Services {
  std::shared_ptr<ResourceTable> resources;
  std::shared_ptr<AppListeners> app_listeners;
};

struct BuildOptions {
  std::size_t worker_threads = 0;  // 0: the task runtime's default
  // The built-in extensions in registration order; empty: built_in_extensions().
  std::function<std::vector<std::unique_ptr<shell::Extension>>(const bridge::PageScriptTemplates&, const Services&)>
      built_ins;
  // The path module's folders (the platform's); null: none are found.
  std::shared_ptr<const PathPlatform> path_platform;
};

// The application with the services it was built with, which live as long as it does.
class BuiltApplication final : public shell::Application {
 public:
  using shell::Application::Application;
  const Services& services() const { return services_; }

 private:
  friend Result<std::unique_ptr<BuiltApplication>> build_application(shell::ApplicationBuilder&&, ApplicationContext,
                                                                     shell::EventLoop&, const BuildOptions&);
  Services services_;
};

// Fails with the builder's failure (the random generator's) or the first initialisation error.
VELOMARCH_LOOP_THREAD Result<std::unique_ptr<BuiltApplication>> build_application(shell::ApplicationBuilder&& builder,
                                                                                  ApplicationContext context,
                                                                                  shell::EventLoop& loop,
                                                                                  const BuildOptions& options = {});

}  // namespace velomarch::modules
