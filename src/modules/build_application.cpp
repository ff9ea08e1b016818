/*
 * Assembles a BuiltApplication in a fixed order: services, built-in extensions, the channel
 * extension, the bridge, and finally the initialisation of every extension. The bridge comes after
 * all registrations because its origin rules need the custom scheme names of the registered
 * extensions. The first failure is returned, and the partly built application is discarded with
 * it.
 */
#include "modules/build_application.hpp"

#include "bridge/bridge.hpp"
#include "bridge/channel_extension.hpp"
#include "bridge/custom_schemes.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/webview_setup.hpp"
#include "modules/built_in_extensions.hpp"

namespace velomarch::modules {
namespace {

// Everything but the bridge, which needs the extension list.
Services make_services(shell::Application& app) {
  Services s;
  s.events = std::make_shared<bridge::EventBus>(app.webviews());
  s.channel_data = std::make_shared<bridge::ChannelDataQueue>();
  s.documents = std::make_shared<bridge::DocumentObservers>();
  s.resources = std::make_shared<ResourceTable>();
  s.app_listeners = std::make_shared<AppListeners>();
  // What a page made is closed when its webview shows another document.
  s.documents->add(
      [table = std::weak_ptr<ResourceTable>(s.resources)](const std::string& webview, shell::DocumentNumber document) {
        // The observer holds only a weak pointer, so it never keeps the table alive; once the
        // table is gone the notification does nothing.
        if (auto t = table.lock()) t->release_documents_before(webview, document);
      });
  return s;
}

}  // namespace

Result<std::unique_ptr<BuiltApplication>> build_application(shell::ApplicationBuilder&& builder,
                                                            ApplicationContext context, shell::EventLoop& loop,
                                                            const BuildOptions& options) {
  VELOMARCH_ASSERT_LOOP_THREAD(loop);
  // A builder that has already failed stops the build before anything is created.
  if (builder.failure()) return Error{*builder.failure()};
  const bridge::PageScriptTemplates& scripts = bridge::embedded_page_scripts();
  auto app = std::make_unique<BuiltApplication>(std::move(builder), std::move(context), loop, options.worker_threads);
  app->services_ = make_services(*app);
  const Services& services = app->services_;

  // When options.built_ins is set it replaces the default list entirely, and options.path_platform
  // then goes unused.
  for (auto& extension : options.built_ins ? options.built_ins(scripts, services)
                                           : built_in_extensions(scripts, services, options.path_platform))
    if (auto s = app->register_extension(std::move(extension)); !s) return Error{s.error()};

  // Registered after the built-ins, so it comes last in the list whose scheme names the origin
  // rules read.
  if (auto s = app->register_extension(bridge::make_channel_extension(services.channel_data)); !s)
    return Error{s.error()};

  // With no access table in the context, a default-constructed one is used.
  auto table = app->context().access ? app->context().access : std::make_shared<const access::AccessTable>();
  auto authority = std::make_shared<const access::PermissionAuthority>(std::move(table));
  access::OriginRules rules{app->context().config.build.frontend_address,
                            bridge::custom_scheme_names(app->extensions())};
  // services is a reference to app->services_, so storing the bridge here also makes it visible
  // through services.
  app->services_.bridge = std::make_shared<bridge::Bridge>(*app, std::move(authority), std::move(rules),
                                                           services.channel_data, services.events);

  if (auto s = app->initialize_extensions(); !s) return Error{s.error()};
  return app;
}

}  // namespace velomarch::modules
