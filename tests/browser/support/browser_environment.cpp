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

// The condition is often the page's state, which no task of ours announces when it changes: it is
// looked at again every 50 ms, not only after a task (else such a wait lasted its whole bound).
bool wait_for(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!loop->run_until(done, std::chrono::milliseconds(50))) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
  }
  return true;
}

}  // namespace velomarch::browser_test
