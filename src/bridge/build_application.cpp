#include "bridge/build_application.hpp"

#include "bridge/bridge.hpp"
#include "bridge/built_in_extensions.hpp"
#include "bridge/channel_extension.hpp"
#include "bridge/custom_schemes.hpp"

namespace velomarch::bridge {

shell::Result<std::unique_ptr<shell::Application>> build_application(shell::ApplicationBuilder&& builder,
                                                                     ApplicationContext context, shell::EventLoop& loop,
                                                                     const BuildOptions& options) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop);
  if (builder.failure()) return shell::Error{*builder.failure()};
  const PageScriptTemplates& scripts = options.scripts ? *options.scripts : embedded_page_scripts();
  auto app = std::make_unique<shell::Application>(std::move(builder), std::move(context), loop, options.worker_threads);

  for (auto& extension : options.built_ins ? options.built_ins(scripts) : built_in_extensions(scripts))
    if (auto s = app->register_extension(std::move(extension)); !s) return shell::Error{s.error()};

  auto queue = std::make_shared<ChannelDataQueue>();
  app->state().manage(queue);
  if (auto s = app->register_extension(make_channel_extension(queue)); !s) return shell::Error{s.error()};

  auto table = app->context().access ? app->context().access : std::make_shared<const access::AccessTable>();
  auto authority = std::make_shared<const access::PermissionAuthority>(std::move(table));
  access::OriginRules rules{app->context().config.build.frontend_address, custom_scheme_names(app->extensions())};
  app->state().manage(std::make_shared<Bridge>(*app, std::move(authority), std::move(rules), queue));

  if (auto s = app->initialize_extensions(); !s) return shell::Error{s.error()};
  return app;
}

}  // namespace velomarch::bridge
