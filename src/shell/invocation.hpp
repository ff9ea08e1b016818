#pragma once
// A page call on its way into a command handler, with everything the handler may need to answer it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "access/access_table.hpp"
#include "core/unique_function.hpp"
#include "shell/webview.hpp"
#include "wire/page_call.hpp"
#include "wire/reply_route.hpp"

namespace velomarch::shell {

struct Invocation {
  wire::PageCall call;  // call.cmd is the key exactly as the page sent it
  std::string command;  // an extension's own command name, or the full name for the application
  std::string window_label;
  std::string webview_label;
  std::weak_ptr<Webview> webview;  // the calling webview; gone once it closes
  DocumentNumber document = 0;     // the webview's document that made the call
  std::optional<std::vector<access::CommandGrant>> grants;
  wire::ReplyRoute reply;
};

// Returns false, leaving `invocation` untouched, when the command is not one of the handler's;
// otherwise it has taken the invocation (at least its reply route) and answers it, now or later.
using CommandHandler = UniqueFunction<bool(Invocation&& invocation)>;

}  // namespace velomarch::shell
