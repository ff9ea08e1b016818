#include "platform/chromium/chromium_webview.hpp"

#include "wire/wire_names.hpp"

namespace velomarch::chromium {

ChromiumWebview::ChromiumWebview(std::shared_ptr<ChromiumPage> page, std::string label, std::string window_label,
                                 bool use_https_scheme)
    : page_(std::move(page)),
      label_(std::move(label)),
      window_label_(std::move(window_label)),
      use_https_scheme_(use_https_scheme) {}

void ChromiumWebview::add_document_script(std::string script) { page_->add_document_script(script); }

// The page fills its window's client area.
shell::PhysicalRect ChromiumWebview::bounds() const { return {{0, 0}, page_->viewport_size()}; }

void ChromiumWebview::register_scheme(std::string name, shell::SchemeHandler handler) {
  const std::string pattern = (use_https_scheme_ ? "https://" : "http://") + name + ".localhost/*";
  page_->intercept(pattern, [handler = std::move(handler)](InterceptedRequest request, InterceptResponder responder) {
    shell::SchemeRequest scheme{std::move(request.method), std::move(request.url), std::move(request.headers),
                                std::move(request.body)};
    handler(std::move(scheme), [responder](shell::SchemeResponse response) {
      responder.respond({response.status, std::move(response.headers), std::move(response.body)});
    });
  });
}

void ChromiumWebview::on_message(shell::MessageHandler handler) {
  page_->on_message([this, handler = std::move(handler)](std::string text, std::string sender) {
    // The host counts documents by their navigations; the page's own notice adds nothing.
    if (text == wire::kDocumentCreatedMessage) return;
    // A sender the host cannot place gets no origin of its own: it must not borrow the top page's
    // grants, so it counts as a blank document, which is remote.
    auto url = Url::parse(sender.empty() ? std::string("about:blank") : sender);
    handler(std::move(text), url ? *url : Url());
  });
}

void ChromiumWebview::navigate(const Url& url) { page_->navigate(url.text()); }

Url ChromiumWebview::url() const {
  auto url = Url::parse(page_->url());
  return url ? *url : Url();
}

void ChromiumWebview::evaluate_script(std::string script) { page_->evaluate(script); }

void ChromiumWebview::evaluate_script(std::string script, shell::EvaluationDone done) {
  auto shared = std::make_shared<shell::EvaluationDone>(std::move(done));
  page_->evaluate(script, [shared](Evaluation evaluation) {
    if (evaluation.ok) {
      (*shared)(Result<std::string>(std::move(evaluation.json)));
    } else {
      (*shared)(Result<std::string>(Error{std::move(evaluation.error)}));
    }
  });
}

}  // namespace velomarch::chromium
