#pragma once
// One headless Chromium for the whole test program; each test opens fresh pages in it.
#include <memory>

#include "platform/chromium/chromium_browser.hpp"
#include "platform/chromium/task_loop.hpp"

namespace velomarch::browser_test {

chromium::TaskLoop& test_loop();
chromium::ChromiumBrowser& test_browser();

// Runs the loop until `done` holds; false when it never did (a hang guard, not a speed check).
bool wait_for(const std::function<bool()>& done);

}  // namespace velomarch::browser_test
