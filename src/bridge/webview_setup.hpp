#pragma once
// Makes a new webview part of the application: its injected scripts, its custom schemes and its
// message handler. The platform layer calls this once per webview, before the first navigation.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bridge/page_scripts.hpp"
#include "bridge/services.hpp"
#include "shell/application.hpp"
#include "shell/webview.hpp"

namespace velomarch::bridge {

struct WebviewOptions {
  bool use_https_scheme = false;             // the window's setting
  std::vector<std::string> webview_scripts;  // the webview's own, after everything else
};

// Told, on the event-loop thread, when a webview shows a new document, so what its earlier
// documents left behind can go.
class DocumentObservers {
 public:
  using Observer = std::function<void(const std::string& webview_label, shell::DocumentNumber document)>;
  VELOMARCH_ANY_THREAD void add(Observer observer) {
    std::lock_guard lock(mutex_);
    observers_.push_back(std::move(observer));
  }
  VELOMARCH_LOOP_THREAD void document_created(const std::string& webview_label, shell::DocumentNumber document) {
    std::vector<Observer> observers;
    {
      std::lock_guard lock(mutex_);
      observers = observers_;
    }
    for (const auto& observer : observers) observer(webview_label, document);
  }

 private:
  std::mutex mutex_;
  std::vector<Observer> observers_;
};

VELOMARCH_LOOP_THREAD void prepare_webview(shell::Application& app, const Services& services,
                                           std::shared_ptr<shell::Webview> webview, const WebviewOptions& options = {},
                                           const PageScriptTemplates& templates = embedded_page_scripts());

}  // namespace velomarch::bridge
