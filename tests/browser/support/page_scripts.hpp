#pragma once
// The page scripts as the bridge injects them, read from src/page and rendered with a small local
// renderer: __TEMPLATE_<name>__ becomes JSON.parse('<json>'), __RAW_<name>__ the text as given.
#include <map>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace velomarch::browser_test {

std::string page_script(const std::string& file_name);

struct Placeholders {
  std::map<std::string, json::value> templates;
  std::map<std::string, std::string> raws;
};
// Throws when a placeholder of the script is left without a value.
std::string render(const std::string& script, const Placeholders& values);

struct InjectionSettings {
  std::string invoke_key = "Kx1.v9&Pq=w0Z+3m<ab]";
  std::string window_label = "main";
  std::string webview_label = "main";
  bool freeze_prototype = false;
  bool with_call_function = true;  // without it, calls wait in the 50 ms queue
  bool with_page_api = true;
};

// The ordered list of injected scripts (after the webview layer's own).
std::vector<std::string> injected_scripts(const InjectionSettings& settings);

// The registry script evaluated for one listen.
std::string listen_registry_script(const std::string& event, std::uint32_t event_id, const json::value& target,
                                   std::uint32_t handler_id);

}  // namespace velomarch::browser_test
