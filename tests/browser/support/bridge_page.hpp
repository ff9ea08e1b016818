#pragma once
// A test fixture: a fresh page at the service's address with the injected scripts and a fake
// native side, plus the small helpers every browser test needs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/browser_environment.hpp"
#include "support/fake_native.hpp"
#include "support/page_scripts.hpp"

namespace velomarch::browser_test {

inline constexpr std::string_view kServiceUrl = "https://app.velomarch.com/";

class BridgePage {
 public:
  explicit BridgePage(InjectionSettings settings = {}, std::string body_html = "");
  ~BridgePage();

  chromium::ChromiumPage& page() { return *page_; }
  FakeNative& native() { return native_; }

  // Loads (or reloads) the service page and waits for its load event.
  void load(const std::string& url = std::string(kServiceUrl));
  void reload();

  // The value of `expression` (awaited when it is a promise); a thrown error fails the test.
  json::value eval(const std::string& expression);
  // The text of what `expression` threw, or nothing when it did not throw.
  std::string eval_error(const std::string& expression);

  bool console_has(std::string_view level, std::string_view part) const;
  std::vector<chromium::ConsoleEntry> console;
  std::vector<std::string> requested_urls;  // at the service's address
  std::vector<wire::HeaderMap> request_headers;  // of those requests
  std::string body_html;

 private:
  InjectionSettings settings_;
  std::shared_ptr<chromium::ChromiumPage> page_;
  FakeNative native_;
  int loads_ = 0;
};

}  // namespace velomarch::browser_test
