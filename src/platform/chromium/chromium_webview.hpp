#pragma once
// The bridge's webview over a Chromium page: what WebView2 does for the product, the DevTools
// protocol does here.
#include <memory>
#include <string>

#include "platform/chromium/chromium_page.hpp"
#include "shell/webview.hpp"

namespace velomarch::chromium {

class ChromiumWebview : public shell::Webview {
 public:
  ChromiumWebview(std::shared_ptr<ChromiumPage> page, std::string label, std::string window_label,
                  bool use_https_scheme = false);

  VELOMARCH_ANY_THREAD const std::string& label() const override { return label_; }
  VELOMARCH_ANY_THREAD const std::string& window_label() const override { return window_label_; }

  VELOMARCH_LOOP_THREAD void add_document_script(std::string script) override;
  VELOMARCH_LOOP_THREAD void register_scheme(std::string name, shell::SchemeHandler handler) override;
  VELOMARCH_LOOP_THREAD void on_message(shell::MessageHandler handler) override;
  VELOMARCH_LOOP_THREAD void navigate(const Url& url) override;
  VELOMARCH_LOOP_THREAD Url url() const override;
  VELOMARCH_LOOP_THREAD shell::PhysicalRect bounds() const override;

  VELOMARCH_ANY_THREAD void evaluate_script(std::string script) override;
  VELOMARCH_ANY_THREAD void evaluate_script(std::string script, shell::EvaluationDone done) override;

  VELOMARCH_LOOP_THREAD shell::DocumentNumber document() const override { return page_->document(); }
  VELOMARCH_LOOP_THREAD void on_document_created(shell::DocumentCreatedHandler handler) override {
    page_->on_document_created(std::move(handler));
  }
  VELOMARCH_ANY_THREAD void evaluate_script_in(shell::DocumentNumber document, shell::ScriptMaker make) override {
    page_->evaluate_in_document(document, std::move(make));
  }

  ChromiumPage& page() { return *page_; }

 private:
  std::shared_ptr<ChromiumPage> page_;
  std::string label_;
  std::string window_label_;
  bool use_https_scheme_;
};

}  // namespace velomarch::chromium
