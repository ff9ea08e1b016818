/*
 * Makes a new webview part of the application, on the loop thread. It assembles the injected
 * scripts and adds them as document scripts: extension scripts, then global scripts, then the
 * webview's own. It registers custom schemes, extensions first, then app content and ipc. It
 * routes page messages and new-document notices to the bridge, event bus and document observers.
 * Only then does it add the webview to the application and announce it.
 */
#include "bridge/webview_setup.hpp"

#include <algorithm>

#include "bridge/bridge.hpp"
#include "bridge/custom_schemes.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/injected_scripts.hpp"
#include "bridge/window_events.hpp"
#include "wire/wire_names.hpp"

namespace velomarch::bridge {

void prepare_webview(shell::Application& app, const Services& services, std::shared_ptr<shell::Webview> webview,
                     const WebviewOptions& options, const PageScriptTemplates& templates) {
  VELOMARCH_ASSERT_LOOP_THREAD(app.loop());
  const std::shared_ptr<Bridge>& bridge = services.bridge;
  const ApplicationContext& context = app.context();

  // The security fields come from the configuration; the scheme choice comes from the window's
  // options.
  ScriptAssembly assembly{
      app.invoke_script(),
      {context.config.app.security.freeze_prototype, context.config.app.security.pattern, options.use_https_scheme},
      webview->window_label(),
      webview->label()};
  for (const auto& extension : app.extensions())
    if (extension->page_script()) assembly.extension_scripts.push_back(*extension->page_script());
  if (context.global_scripts)
    for (std::string_view script : *context.global_scripts) assembly.global_scripts.push_back(script);
  for (const std::string& script : options.webview_scripts) assembly.webview_scripts.push_back(script);
  for (std::string& script : assemble_injected_scripts(templates, assembly))
    webview->add_document_script(std::move(script));

  std::vector<std::string> registered;
  // The first registration of a name wins. An extension scheme with the same name as app content
  // or ipc therefore keeps the extension's handler, because extensions are registered first.
  auto register_once = [&](std::string name, shell::SchemeHandler handler) {
    if (std::find(registered.begin(), registered.end(), name) != registered.end()) return;
    registered.push_back(name);
    webview->register_scheme(std::move(name), std::move(handler));
  };
  for (const auto& extension : app.extensions())
    for (auto& scheme : extension->schemes()) register_once(std::move(scheme.name), std::move(scheme.handler));
  register_once(std::string(wire::kAppContentScheme),
                [bridge](shell::SchemeRequest request, shell::SchemeResponder respond) {
                  bridge->serve_app_content(request, std::move(respond));
                });
  register_once(std::string(wire::kIpcScheme),
                [bridge, label = webview->label()](shell::SchemeRequest request, shell::SchemeResponder respond) {
                  bridge->handle_scheme_request(label, std::move(request), std::move(respond));
                });
  webview->on_message([bridge, label = webview->label()](std::string message, Url sender) {
    bridge->handle_message(label, message, sender);
  });
  // A listener, a held-open close request and the objects a page made belong to the document that
  // made them.
  webview->on_document_created([bus = services.events, observers = services.documents, label = webview->label(),
                                window = webview->window_label()](shell::DocumentNumber document) {
    bus->document_created(label, window, document);
    observers->document_created(label, document);
  });

  // The webview is listed and announced only after its scripts, schemes and handlers are in place.
  app.webviews().add(webview);
  announce_webview_created(*services.events, *webview);
}

}  // namespace velomarch::bridge
