#pragma once
// The page-side script files (src/page/*.js) the bridge renders, as compiled in. Tests hand in
// small fixtures of the same shape instead.
#include <string_view>

namespace velomarch::bridge {

struct PageScriptTemplates {
  std::string_view presence;
  std::string_view metadata;
  std::string_view main;
  std::string_view freeze_prototype;
  std::string_view pattern;
  std::string_view ipc_brownfield;
  std::string_view core;
  std::string_view event;
  std::string_view path_extension;
  std::string_view event_extension;
  std::string_view unregister_listener_function;
  std::string_view drag;
  std::string_view listen_registry;
};

const PageScriptTemplates& embedded_page_scripts();

}  // namespace velomarch::bridge
