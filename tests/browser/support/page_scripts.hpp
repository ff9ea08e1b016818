#pragma once
// The injected scripts exactly as the bridge assembles them (its renderer, the compiled-in page
// files, the extensions' scripts and the global page API), for pages whose native side is a fake.
#include <cstdint>
#include <string>
#include <vector>

#include "core/json.hpp"

namespace velomarch::browser_test {

struct InjectionSettings {
  std::string invoke_key = "Kx1.v9&Pq=w0Z+3m<ab]";
  std::string window_label = "main";
  std::string webview_label = "main";
  bool freeze_prototype = false;
  bool with_call_function = true;  // without it, calls wait in the 50 ms queue
};

// The ordered list of injected scripts (after the webview layer's own).
std::vector<std::string> injected_scripts(const InjectionSettings& settings);

// The registry script the event extension evaluates for one listen.
std::string listen_registry_script(const std::string& event, std::uint32_t event_id, const json::value& target,
                                   std::uint32_t handler_id);

}  // namespace velomarch::browser_test
