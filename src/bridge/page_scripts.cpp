/*
 * Gathers the compiled-in page script texts into a single set of templates. The set is built on
 * the first call and shared by every caller after that.
 */
#include "bridge/page_scripts.hpp"

#include "embedded/page_core.hpp"
#include "embedded/page_drag.hpp"
#include "embedded/page_event.hpp"
#include "embedded/page_event_extension.hpp"
#include "embedded/page_freeze_prototype.hpp"
#include "embedded/page_ipc_brownfield.hpp"
#include "embedded/page_listen_registry.hpp"
#include "embedded/page_main.hpp"
#include "embedded/page_metadata.hpp"
#include "embedded/page_path_extension.hpp"
#include "embedded/page_pattern.hpp"
#include "embedded/page_presence.hpp"
#include "embedded/page_unregister_listener_function.hpp"

namespace velomarch::bridge {

const PageScriptTemplates& embedded_page_scripts() {
  // A function-local static, so initialisation happens once even if the first calls race. The
  // designated initialisers follow the member order of PageScriptTemplates, as the language
  // requires.
  static const PageScriptTemplates scripts{
      .presence = embedded::page_presence,
      .metadata = embedded::page_metadata,
      .main = embedded::page_main,
      .freeze_prototype = embedded::page_freeze_prototype,
      .pattern = embedded::page_pattern,
      .ipc_brownfield = embedded::page_ipc_brownfield,
      .core = embedded::page_core,
      .event = embedded::page_event,
      .path_extension = embedded::page_path_extension,
      .event_extension = embedded::page_event_extension,
      .unregister_listener_function = embedded::page_unregister_listener_function,
      .drag = embedded::page_drag,
      .listen_registry = embedded::page_listen_registry,
  };
  return scripts;
}

}  // namespace velomarch::bridge
