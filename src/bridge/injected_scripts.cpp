/*
 * Renders the page-side templates into the scripts each document gets and puts them in order.
 * Labels and settings go in as JSON values, while rendered sub-templates are nested into the main
 * template as raw script text.
 */
#include "bridge/injected_scripts.hpp"

#include "shell/script_template.hpp"
#include "wire/wire_names.hpp"

namespace velomarch::bridge {
namespace {
using shell::render_script;
using shell::TemplateValues;

std::string render_with(std::string_view text, const TemplateValues& values) { return render_script(text, values); }
}  // namespace

std::string render_main_script(const PageScriptTemplates& t, const MainScriptSettings& settings) {
  json::object pattern;
  // The pattern goes in as an object, {"pattern": name}, not as the bare name.
  pattern["pattern"] = pattern_name(settings.pattern);
  TemplateValues core;
  core.json("os_name", json::string(wire::kOsName))
      .json("protocol_scheme", settings.use_https_scheme ? "https" : "http");

  TemplateValues main;
  // With freezing off, the slot is filled with an empty string rather than left out.
  main.raw("freeze_prototype", settings.freeze_prototype ? std::string(t.freeze_prototype) : std::string())
      .raw("pattern_script", render_with(t.pattern, TemplateValues().json("pattern", pattern)))
      .raw("ipc_script", render_with(t.ipc_brownfield, TemplateValues().json("isolation_origin", "")))
      .raw("core_script", render_with(t.core, core))
      .raw("event_initialization_script", std::string(t.event));
  return render_script(t.main, main);
}

std::string render_metadata_script(const PageScriptTemplates& t, std::string_view window_label,
                                   std::string_view webview_label) {
  TemplateValues values;
  values.json("window_label", json::string(window_label)).json("webview_label", json::string(webview_label));
  return render_script(t.metadata, values);
}

std::vector<std::string> assemble_injected_scripts(const PageScriptTemplates& t, const ScriptAssembly& in) {
  std::vector<std::string> out;
  // Four fixed scripts plus the three groups, so one reservation covers the whole list.
  out.reserve(4 + in.extension_scripts.size() + in.global_scripts.size() + in.webview_scripts.size());
  out.emplace_back(t.presence);
  out.emplace_back(in.invoke_script);
  out.push_back(render_metadata_script(t, in.window_label, in.webview_label));
  out.push_back(render_main_script(t, in.main));
  // Group order is extension, global, then webview scripts, and each group keeps its own order.
  for (auto group : {&in.extension_scripts, &in.global_scripts, &in.webview_scripts})
    for (std::string_view script : *group) out.emplace_back(script);
  return out;
}

std::string top_level_only(std::string_view script) {
  std::string out = "if (window.top === window.self) {\n";
  out.append(script);
  // The newline before the brace keeps a trailing line comment in the script from swallowing it.
  out += "\n}\n";
  return out;
}

}  // namespace velomarch::bridge
