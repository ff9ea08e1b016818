#pragma once
// Makes a new webview part of the application: its injected scripts, its custom schemes and its
// message handler. The platform layer calls this once per webview, before the first navigation.
#include <memory>
#include <string>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "shell/application.hpp"
#include "shell/webview.hpp"

namespace velomarch::bridge {

struct WebviewOptions {
  bool use_https_scheme = false;             // the window's setting
  std::vector<std::string> webview_scripts;  // the webview's own, after everything else
};

VELOMARCH_LOOP_THREAD void prepare_webview(shell::Application& app, std::shared_ptr<shell::Webview> webview,
                                           const WebviewOptions& options = {},
                                           const PageScriptTemplates& templates = embedded_page_scripts());

}  // namespace velomarch::bridge
