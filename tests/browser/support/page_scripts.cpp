/*
 * Builds the page scripts the browser tests inject, using the bridge's own templates and
 * assembler, so a page whose native side is a fake gets the scripts the bridge would assemble.
 * injected_scripts renders the invoke script with the chosen key and collects the opener's and the
 * built-in extensions' page scripts in start-up order. It adds the application context's global
 * scripts and hands everything to the bridge's assembler. When the settings ask for no call
 * function, it swaps the fourth script for a main script rendered without one.
 * listen_registry_script renders the registry template for a single listen.
 */
#include "support/page_scripts.hpp"

#include "bridge/injected_scripts.hpp"
#include "bridge/page_scripts.hpp"
#include "config/application_context.hpp"
#include "modules/build_application.hpp"
#include "modules/built_in_extensions.hpp"
#include "opener/opener_extension.hpp"
#include "shell/application_builder.hpp"
#include "shell/script_template.hpp"

namespace velomarch::browser_test {
namespace {

// The main script without its call function, as a page would have it before the call function
// exists: only the queue can take calls then.
std::string main_script_without_call_function(const bridge::PageScriptTemplates& t) {
  using shell::render_script;
  using shell::TemplateValues;
  // The ipc and freeze slots are rendered as empty text, so this main script has no call function.
  // Pattern and core are rendered from their own templates first, with fixed values, because the
  // main template takes their finished text.
  TemplateValues values;
  values.raw("freeze_prototype", "")
      .raw("pattern_script",
           render_script(t.pattern, TemplateValues().json("pattern", json::object{{"pattern", "brownfield"}})))
      .raw("ipc_script", "")
      .raw("core_script",
           render_script(t.core, TemplateValues().json("os_name", "windows").json("protocol_scheme", "http")))
      .raw("event_initialization_script", std::string(t.event));
  return render_script(t.main, values);
}

}  // namespace

std::vector<std::string> injected_scripts(const InjectionSettings& s) {
  const bridge::PageScriptTemplates& templates = bridge::embedded_page_scripts();
  const std::string invoke = shell::render_invoke_script(shell::embedded_invoke_script_source(), s.invoke_key);
  // Static, so the context is built once per test program and reused by every call; only its
  // global scripts are read here.
  static const ApplicationContext context = build_application_context(PageAssetTable{});

  // The extensions in start-up order: the opener first, then the built-ins.
  std::vector<std::unique_ptr<shell::Extension>> extensions;
  // Extension scripts go into the assembly in this vector's order, so the opener's script comes
  // before those of the built-ins.
  extensions.push_back(opener::make_opener_extension({.intercept_link_clicks = true}));
  for (auto& e : modules::built_in_extensions(templates, modules::Services{})) extensions.push_back(std::move(e));

  // The invoke script, the freeze setting and both labels are set here; the two loops below fill
  // the extension and global script lists.
  bridge::ScriptAssembly assembly{invoke, {s.freeze_prototype}, s.window_label, s.webview_label, {}, {}, {}};
  for (const auto& e : extensions) {
    // Extensions without a page script add nothing to the assembly.
    if (e->page_script()) assembly.extension_scripts.push_back(*e->page_script());
  }
  for (std::string_view script : *context.global_scripts) assembly.global_scripts.push_back(script);
  std::vector<std::string> scripts = bridge::assemble_injected_scripts(templates, assembly);
  // at(3) throws if the assembler returned fewer than four scripts; the fourth entry is the one
  // replaced by the call-free main script.
  if (!s.with_call_function) scripts.at(3) = main_script_without_call_function(templates);
  return scripts;
}

std::string listen_registry_script(const std::string& event, std::uint32_t event_id, const json::value& target,
                                   std::uint32_t handler_id) {
  // Each value is JSON-encoded into the template, so the event name arrives as a quoted string and
  // the target as whatever JSON it holds.
  shell::TemplateValues values;
  values.json("event", json::string(event))
      .json("event_id", event_id)
      .json("target", target)
      .json("handler_id", handler_id);
  return shell::render_script(bridge::embedded_page_scripts().listen_registry, values);
}

}  // namespace velomarch::browser_test
