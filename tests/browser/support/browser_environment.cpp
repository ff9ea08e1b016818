#include "support/browser_environment.hpp"

#include <gtest/gtest.h>

namespace velomarch::browser_test {
namespace {

std::unique_ptr<chromium::TaskLoop> loop;
std::unique_ptr<chromium::ChromiumBrowser> browser;

class BrowserEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    loop = std::make_unique<chromium::TaskLoop>();
    browser = std::make_unique<chromium::ChromiumBrowser>(chromium::LaunchOptions{}, *loop);
  }
  void TearDown() override {
    browser.reset();
    loop.reset();
  }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new BrowserEnvironment);

}  // namespace

chromium::TaskLoop& test_loop() { return *loop; }
chromium::ChromiumBrowser& test_browser() { return *browser; }

bool wait_for(const std::function<bool()>& done) { return loop->run_until(done, std::chrono::seconds(30)); }

}  // namespace velomarch::browser_test
