#include "support/page_scripts.hpp"

#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "core/text.hpp"

namespace velomarch::browser_test {

std::string page_script(const std::string& file_name) {
  std::ifstream in(std::string(VELOMARCH_PAGE_DIR) + "/" + file_name, std::ios::binary);
  if (!in) throw std::runtime_error("missing page script " + file_name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string render(const std::string& script, const Placeholders& values) {
  static const std::regex placeholder(R"(__(TEMPLATE|RAW)_([a-z_]+?)__)");
  std::string out;
  auto last = script.cbegin();
  for (std::sregex_iterator it(script.begin(), script.end(), placeholder), end; it != end; ++it) {
    const auto& m = *it;
    out.append(last, m[0].first);
    const std::string name = m[2];
    if (m[1] == "TEMPLATE") {
      auto v = values.templates.find(name);
      if (v == values.templates.end()) throw std::runtime_error("no value for template " + name);
      out += "JSON.parse('" + escape_single_quoted(json::serialize(v->second)) + "')";
    } else {
      auto v = values.raws.find(name);
      if (v == values.raws.end()) throw std::runtime_error("no value for raw " + name);
      out += v->second;
    }
    last = m[0].second;
  }
  out.append(last, script.cend());
  return out;
}

std::vector<std::string> injected_scripts(const InjectionSettings& s) {
  const json::value os = "windows";
  Placeholders invoke{{{"os_name", os},
                       {"fetch_channel_data_command", "plugin:__SHELL_CHANNEL__|fetch"},
                       {"invoke_key", json::string(s.invoke_key)}},
                      {{"process_ipc_message_fn", page_script("process_ipc_message_fn.js")}}};
  Placeholders metadata{{{"window_label", json::string(s.window_label)}, {"webview_label", json::string(s.webview_label)}}, {}};
  Placeholders main{{},
                    {{"freeze_prototype", s.freeze_prototype ? page_script("freeze_prototype.js") : ""},
                     {"pattern_script", render(page_script("pattern.js"), {{{"pattern", json::object{{"pattern", "brownfield"}}}}, {}})},
                     {"ipc_script", s.with_call_function ? render(page_script("ipc_brownfield.js"), {{{"isolation_origin", ""}}, {}}) : ""},
                     {"core_script", render(page_script("core.js"), {{{"os_name", os}, {"protocol_scheme", "http"}}, {}})},
                     {"event_initialization_script", page_script("event.js")}}};
  std::vector<std::string> scripts = {
      page_script("presence.js"),
      render(page_script("invoke.js"), invoke),
      render(page_script("metadata.js"), metadata),
      render(page_script("main.js"), main),
      page_script("opener_link_click.js"),
      render(page_script("path_extension.js"), {{{"sep", "\\"}, {"delimiter", ";"}}, {}}),
      render(page_script("event_extension.js"), {{}, {{"unregister_listener_function", page_script("unregister_listener_function.js")}}}),
      render(page_script("drag.js"), {{{"os_name", os}}, {}}),
  };
  if (s.with_page_api) {
    scripts.push_back(page_script("global_page_api.js"));
    scripts.push_back(page_script("opener_page_api.js"));
  }
  return scripts;
}

std::string listen_registry_script(const std::string& event, std::uint32_t event_id, const json::value& target,
                                   std::uint32_t handler_id) {
  return render(page_script("listen_registry.js"),
                {{{"event", json::string(event)}, {"event_id", event_id}, {"target", target}, {"handler_id", handler_id}}, {}});
}

}  // namespace velomarch::browser_test
