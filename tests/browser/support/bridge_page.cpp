#include "support/bridge_page.hpp"

namespace velomarch::browser_test {

BridgePage::BridgePage(InjectionSettings settings, std::string html)
    : body_html(std::move(html)), settings_(std::move(settings)), native_(settings_.invoke_key) {
  page_ = test_browser().open_page();
  for (const auto& script : injected_scripts(settings_)) page_->add_document_script(script);
  native_.attach(*page_);
  page_->intercept("https://app.velomarch.com/*",
                   [this](chromium::InterceptedRequest request, chromium::InterceptResponder responder) {
                     requested_urls.push_back(request.url);
                     request_headers.push_back(request.headers);
                     chromium::InterceptedResponse response;
                     if (request.url.ends_with("/favicon.ico")) {
                       response.status = 404;
                     } else {
                       response.headers["Content-Type"] = "text/html; charset=utf-8";
                       const std::string html =
                           "<!doctype html><html><head><title>test</title></head><body>" + body_html + "</body></html>";
                       response.body.assign(html.begin(), html.end());
                     }
                     responder.respond(std::move(response));
                   });
  page_->on_console([this](const chromium::ConsoleEntry& entry) { console.push_back(entry); });
  page_->on_load([this] { ++loads_; });
}

BridgePage::~BridgePage() {
  page_->close();
  wait_for([this] { return page_->closed(); });
}

void BridgePage::load(const std::string& url) {
  const int before = loads_;
  page_->navigate(url);
  ASSERT_TRUE(wait_for([&] { return loads_ > before; })) << "the page never loaded";
}

void BridgePage::reload() {
  const int before = loads_;
  page_->reload();
  ASSERT_TRUE(wait_for([&] { return loads_ > before; })) << "the page never reloaded";
}

json::value BridgePage::eval(const std::string& expression) {
  const auto result = page_->evaluate_and_wait(expression);
  EXPECT_TRUE(result.ok) << expression << "\n threw: " << result.error;
  return result.ok ? json::parse(result.json) : json::value();
}

std::string BridgePage::eval_error(const std::string& expression) {
  const auto result = page_->evaluate_and_wait(expression);
  return result.ok ? std::string() : result.error;
}

bool BridgePage::console_has(std::string_view level, std::string_view part) const {
  for (const auto& entry : console) {
    if (entry.level == level && entry.text.find(part) != std::string::npos) return true;
  }
  return false;
}

}  // namespace velomarch::browser_test
