#pragma once
// A test fixture with the real native side: the application as the development host builds it
// (context, permission table, extensions, bridge, greet) in a fresh page of the test browser.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/devhost/dev_host.hpp"
#include "support/browser_environment.hpp"

namespace velomarch::browser_test {

struct AppPageOptions {
  bool block_custom_scheme = false;     // the page then falls back to the message transport
  std::string content_security_policy;  // sent with the service page when not empty
  std::string page_script;              // the service page's own first script, in its head
};

class AppPage {
 public:
  explicit AppPage(AppPageOptions options = {});
  ~AppPage();

  chromium::DevHost& host() { return *host_; }
  chromium::ChromiumPage& page() { return host_->page(); }
  const std::string& invoke_key() const { return host_->app().invoke_key(); }

  // Opens the main window's page address (or `url`) and waits for its load event.
  void load(const std::string& url = "");
  void reload();

  json::value eval(const std::string& expression);
  bool console_has(std::string_view level, std::string_view part) const;
  // How many intercepted requests went to `url_prefix` so far.
  std::size_t requests_to(std::string_view url_prefix) const;

  std::vector<chromium::ConsoleEntry> console;
  std::vector<std::string> request_urls;
  std::vector<std::string> request_methods;

 private:
  std::unique_ptr<chromium::DevHost> host_;
  int loads_ = 0;
};

// Application commands the tests add beside greet, to make replies of a chosen size:
//   test_json  {size, kind: "object"|"array"}  JSON text of exactly `size` bytes
//   test_bytes {size}                           that many bytes, 0..255 repeating
std::string test_json_text(std::size_t size, bool array);
wire::RawBytes test_bytes(std::size_t size);

// Settles a page promise into {resolved: value} or {rejected: failure}; bytes become number lists.
std::string settled(const std::string& promise);

}  // namespace velomarch::browser_test
