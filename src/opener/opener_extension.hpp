#pragma once
// The opener: hands links that leave the application, and the page's open requests, to the
// operating system. Registered first, before the built-in extensions.
//
// Commands, each run as a task on the application's task runtime, replying null on success:
//   open_url            {url, with?}   URL scope test, then the default handler or the named program
//   open_path           {path, with?}  path scope test, likewise
//   reveal_item_in_dir  {paths}        each path shown selected in its folder
// Its state: the Opener, for native code that wants to open things itself.
#include <memory>

#include "opener/opener_platform.hpp"
#include "shell/extension.hpp"

namespace velomarch::opener {

struct OpenerOptions {
  bool intercept_link_clicks = true;  // injects the link-click script into every page
  // What carries the requests out; none: every request fails (see unsupported_opener_platform).
  std::shared_ptr<OpenerPlatform> platform;
};

std::unique_ptr<shell::Extension> make_opener_extension(const OpenerOptions& options = {});

}  // namespace velomarch::opener
