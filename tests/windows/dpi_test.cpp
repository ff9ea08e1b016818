// DPI awareness: the fallback order with injected functions, and the real calls under this Windows.
#include "platform/windows/dpi.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace velomarch::windows {
namespace {

struct Offered {
  bool context_exported, context_v2_ok, context_v1_ok;
  bool shcore_exported, shcore_ok;
  bool aware_exported, aware_ok;
};

struct FallbackCase {
  const char* name;
  Offered offered;
  DpiAwarenessMethod expected;
  std::vector<std::string> expected_calls;
};

class DpiFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(DpiFallback, TakesTheFirstMethodThatSucceeds) {
  const auto& c = GetParam();
  std::vector<std::string> calls;
  DpiFunctions f;
  if (c.offered.context_exported) {
    f.set_awareness_context = [&](int context) {
      calls.push_back("context " + std::to_string(context));
      return context == kPerMonitorAwareV2Context ? c.offered.context_v2_ok : c.offered.context_v1_ok;
    };
  }
  if (c.offered.shcore_exported) {
    f.set_process_awareness = [&](int awareness) {
      calls.push_back("shcore " + std::to_string(awareness));
      return c.offered.shcore_ok;
    };
  }
  if (c.offered.aware_exported) {
    f.set_dpi_aware = [&] {
      calls.push_back("aware");
      return c.offered.aware_ok;
    };
  }
  EXPECT_EQ(apply_dpi_awareness(f), c.expected);
  EXPECT_EQ(calls, c.expected_calls);
}

INSTANTIATE_TEST_SUITE_P(
    Order, DpiFallback,
    ::testing::Values(
        FallbackCase{
            "v2", {true, true, true, true, true, true, true}, DpiAwarenessMethod::PerMonitorV2, {"context -4"}},
        FallbackCase{"v1",
                     {true, false, true, true, true, true, true},
                     DpiAwarenessMethod::PerMonitor,
                     {"context -4", "context -3"}},
        FallbackCase{"shcore_after_context_refused",
                     {true, false, false, true, true, true, true},
                     DpiAwarenessMethod::ShcorePerMonitor,
                     {"context -4", "context -3", "shcore 2"}},
        FallbackCase{"shcore_when_context_missing",
                     {false, false, false, true, true, true, true},
                     DpiAwarenessMethod::ShcorePerMonitor,
                     {"shcore 2"}},
        FallbackCase{"wine8_like",
                     {true, false, false, true, false, true, true},
                     DpiAwarenessMethod::SystemAware,
                     {"context -4", "context -3", "shcore 2", "aware"}},
        FallbackCase{
            "vista_like", {false, false, false, false, false, true, true}, DpiAwarenessMethod::SystemAware, {"aware"}},
        FallbackCase{"all_refused",
                     {true, false, false, true, false, true, false},
                     DpiAwarenessMethod::None,
                     {"context -4", "context -3", "shcore 2", "aware"}},
        FallbackCase{
            "nothing_offered", {false, false, false, false, false, false, false}, DpiAwarenessMethod::None, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Under Wine 8 the two context calls and shcore fail, so this also exercises the whole chain.
TEST(DpiAwareness, DeclaredOncePerProcessAndVisibleToWindows) {
  const DpiAwarenessMethod first = make_process_dpi_aware();
  EXPECT_NE(first, DpiAwarenessMethod::None) << dpi_method_name(first);
  EXPECT_EQ(make_process_dpi_aware(), first);
  EXPECT_TRUE(IsProcessDPIAware());
  std::printf("DPI awareness by %s\n", std::string(dpi_method_name(first)).c_str());
}

}  // namespace
}  // namespace velomarch::windows
