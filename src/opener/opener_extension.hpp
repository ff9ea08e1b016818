#pragma once
// The opener: hands links that leave the application, and the page's open requests, to the
// operating system. Registered first, before the built-in extensions.
#include <memory>

#include "shell/extension.hpp"

namespace velomarch::opener {

struct OpenerOptions {
  bool intercept_link_clicks = true;  // injects the link-click script into every page
};

std::unique_ptr<shell::Extension> make_opener_extension(const OpenerOptions& options = {});

}  // namespace velomarch::opener
