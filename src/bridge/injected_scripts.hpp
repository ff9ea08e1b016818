#pragma once
// The ordered scripts every document of a webview gets before its own: presence, invoke, metadata,
// main (freeze, pattern, call function, core, event dispatch), the extensions' scripts in
// registration order, the global page-API scripts, then the webview's own.
#include <string>
#include <string_view>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "config/security_settings.hpp"

namespace velomarch::bridge {

struct MainScriptSettings {
  bool freeze_prototype = false;
  CallPattern pattern = CallPattern::Brownfield;
  bool use_https_scheme = false;
};

struct ScriptAssembly {
  std::string_view invoke_script;  // rendered once per process
  MainScriptSettings main;
  std::string_view window_label;
  std::string_view webview_label;
  std::vector<std::string_view> extension_scripts;
  std::vector<std::string_view> global_scripts;
  std::vector<std::string_view> webview_scripts;
};

std::string render_main_script(const PageScriptTemplates& templates, const MainScriptSettings& settings);
std::string render_metadata_script(const PageScriptTemplates& templates, std::string_view window_label,
                                   std::string_view webview_label);
std::vector<std::string> assemble_injected_scripts(const PageScriptTemplates& templates, const ScriptAssembly& in);

// Limits a document script to the top-level document: webviews run such scripts in frames too.
std::string top_level_only(std::string_view script);

}  // namespace velomarch::bridge
