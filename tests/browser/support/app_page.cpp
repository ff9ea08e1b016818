#include "support/app_page.hpp"

#include "host/app_commands.hpp"

namespace velomarch::browser_test {
namespace {

constexpr std::string_view kPage =
    "<!doctype html><html><head><title>service</title></head><body><p>service page</p></body></html>";

chromium::InterceptedResponse html_page(const AppPageOptions& options) {
  chromium::InterceptedResponse response;
  response.headers["Content-Type"] = "text/html; charset=utf-8";
  if (!options.content_security_policy.empty())
    response.headers["Content-Security-Policy"] = options.content_security_policy;
  std::string page(kPage);
  if (!options.page_script.empty())
    page.replace(page.find("</head>"), 0, "<script>" + options.page_script + "</script>");
  response.body.assign(page.begin(), page.end());
  return response;
}

std::optional<wire::CallOutcome> test_commands(std::string_view name, const wire::CallBody& args) {
  const auto* object = std::get_if<json::value>(&args);
  auto size_of = [&]() -> std::size_t {
    if (!object || !object->is_object() || !object->as_object().contains("size")) return 0;
    return object->at("size").to_number<std::size_t>();
  };
  if (name == "test_json") {
    const bool array =
        object && object->is_object() && object->as_object().contains("kind") && object->at("kind") == "array";
    return wire::CallOutcome::ok_json(test_json_text(size_of(), array));
  }
  if (name == "test_bytes") return wire::CallOutcome::ok_bytes(test_bytes(size_of()));
  return run_app_command(name, args);
}

}  // namespace

std::string test_json_text(std::size_t size, bool array) {
  // Quotes, backslashes and a two-byte letter, so escaping on the way shows up.
  const std::string open = array ? "[\"" : "{\"s\":\"";
  const std::string close = array ? "\"]" : "\"}";
  const std::string unit = "x'\\\\\\\"\xC3\xA9";  // x ' \\ \" é as JSON text
  std::string text = open;
  while (text.size() + unit.size() + close.size() <= size) text += unit;
  while (text.size() + close.size() < size) text += 'y';
  return text + close;
}

wire::RawBytes test_bytes(std::size_t size) {
  wire::RawBytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i % 256);
  return bytes;
}

std::string settled(const std::string& promise) {
  return "(" + promise +
         ").then((value) => ({ resolved: value instanceof ArrayBuffer ? Array.from(new Uint8Array(value)) : value }), "
         "(failure) => ({ rejected: failure }))";
}

AppPage::AppPage(AppPageOptions options) {
  chromium::DevHostOptions host_options;
  host_options.console = [this](const chromium::ConsoleEntry& entry) { console.push_back(entry); };
  host_options.app_commands = test_commands;
  host_options.worker_threads = 2;
  if (options.block_custom_scheme) {
    host_options.routes.emplace_back("http://ipc.localhost/*",
                                     [](chromium::InterceptedRequest, chromium::InterceptResponder r) { r.fail(); });
  }
  const auto serve = [options](chromium::InterceptedRequest request, chromium::InterceptResponder responder) {
    if (request.url.ends_with("/favicon.ico")) {
      chromium::InterceptedResponse missing;
      missing.status = 404;
      responder.respond(std::move(missing));
    } else {
      responder.respond(html_page(options));
    }
  };
  host_options.routes.emplace_back("https://app.velomarch.com/*", serve);
  // Another site: a remote origin for the permission check.
  host_options.routes.emplace_back("https://elsewhere.example/*", serve);
  host_ = std::make_unique<chromium::DevHost>(test_browser(), host_options);
  page().observe_requests([this](const chromium::InterceptedRequest& r) {
    request_urls.push_back(r.url);
    request_methods.push_back(r.method);
  });
  page().on_load([this] { ++loads_; });
}

AppPage::~AppPage() {
  auto& page = host_->page();
  page.close();
  wait_for([&] { return page.closed(); });
}

void AppPage::load(const std::string& url) {
  const int before = loads_;
  if (url.empty()) {
    host_->start();
  } else {
    page().navigate(url);
  }
  ASSERT_TRUE(wait_for([&] { return loads_ > before; })) << "the page never loaded";
}

void AppPage::reload() {
  const int before = loads_;
  page().reload();
  ASSERT_TRUE(wait_for([&] { return loads_ > before; })) << "the page never reloaded";
}

json::value AppPage::eval(const std::string& expression) {
  const auto result = page().evaluate_and_wait(expression);
  EXPECT_TRUE(result.ok) << expression.substr(0, 300) << "\n threw: " << result.error;
  return result.ok ? json::parse(result.json) : json::value();
}

bool AppPage::console_has(std::string_view level, std::string_view part) const {
  for (const auto& entry : console) {
    if (entry.level == level && entry.text.find(part) != std::string::npos) return true;
  }
  return false;
}

std::size_t AppPage::requests_to(std::string_view url_prefix) const {
  std::size_t n = 0;
  for (const auto& url : request_urls) n += url.starts_with(url_prefix);
  return n;
}

}  // namespace velomarch::browser_test
