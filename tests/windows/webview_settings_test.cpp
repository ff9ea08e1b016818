// The settings table, applied to a fake runtime that offers successors up to a given level.
#include "platform/windows/webview2/webview_settings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.hpp"
#include "support/com_fakes.hpp"

namespace velomarch::webview2 {
namespace {

// Records every setter call as "name=value"; offers the successors up to `level` (1 = base only).
class RecordingSettings final : public fakes::Counted<fakes::NotImplementedSettings> {
 public:
  // `level` is how many slots of the table in offers() are searched: 1 reaches only the base
  // interface, 9 reaches ICoreWebView2Settings9. `calls` belongs to the test and must outlive this
  // fake. The setter named by `fail_on` answers E_INVALIDARG; when the name matches no setter,
  // every setter succeeds.
  RecordingSettings(int level, std::vector<std::string>& calls, std::string fail_on = {})
      : level_(level), calls_(calls), fail_on_(std::move(fail_on)) {}

  // Each BOOL setter goes through record(), which leaves one "Name=0" or "Name=1" entry in call
  // order and returns what apply_webview_settings sees.
  HRESULT STDMETHODCALLTYPE put_IsScriptEnabled(BOOL v) override { return record("IsScriptEnabled", v); }
  HRESULT STDMETHODCALLTYPE put_IsStatusBarEnabled(BOOL v) override { return record("IsStatusBarEnabled", v); }
  HRESULT STDMETHODCALLTYPE put_AreDevToolsEnabled(BOOL v) override { return record("AreDevToolsEnabled", v); }
  HRESULT STDMETHODCALLTYPE put_AreDefaultContextMenusEnabled(BOOL v) override {
    return record("AreDefaultContextMenusEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsZoomControlEnabled(BOOL v) override { return record("IsZoomControlEnabled", v); }
  // The wide text is narrowed by a plain cast per character, which keeps ASCII unchanged. A null
  // pointer records "UserAgent=". This setter never consults fail_on_, so it cannot be made to
  // fail.
  HRESULT STDMETHODCALLTYPE put_UserAgent(LPCWSTR v) override {
    std::string text;
    for (const wchar_t* p = v; p && *p; ++p) text += static_cast<char>(*p);
    calls_.push_back("UserAgent=" + text);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_AreBrowserAcceleratorKeysEnabled(BOOL v) override {
    return record("AreBrowserAcceleratorKeysEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsPasswordAutosaveEnabled(BOOL v) override {
    return record("IsPasswordAutosaveEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsGeneralAutofillEnabled(BOOL v) override {
    return record("IsGeneralAutofillEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsPinchZoomEnabled(BOOL v) override { return record("IsPinchZoomEnabled", v); }
  HRESULT STDMETHODCALLTYPE put_IsSwipeNavigationEnabled(BOOL v) override {
    return record("IsSwipeNavigationEnabled", v);
  }
  HRESULT STDMETHODCALLTYPE put_IsNonClientRegionSupportEnabled(BOOL v) override {
    return record("IsNonClientRegionSupportEnabled", v);
  }

 protected:
  // The slot index is the level minus one. Slots 6 and 7 are nullptr, so Settings7 and Settings8
  // are never offered, even at level 9. For example, level 4 searches slots 0 to 3, so a query for
  // Settings5 is refused and its setters are never reached. The `i < 9` bound keeps a level above
  // 9 inside the array.
  bool offers(REFIID riid) const override {
    const IID* levels[] = {&ICoreWebView2Settings::iid,
                           &ICoreWebView2Settings2::iid,
                           &ICoreWebView2Settings3::iid,
                           &ICoreWebView2Settings4::iid,
                           &ICoreWebView2Settings5::iid,
                           &ICoreWebView2Settings6::iid,
                           nullptr,
                           nullptr,
                           &ICoreWebView2Settings9::iid};
    for (int i = 0; i < level_ && i < 9; ++i) {
      if (levels[i] && IsEqualIID(riid, *levels[i])) return true;
    }
    return false;
  }

 private:
  // The entry is pushed before the failure is returned, so a refused setter is still the last
  // entry in `calls`.
  HRESULT record(const char* name, BOOL value) {
    calls_.push_back(std::string(name) + "=" + (value ? "1" : "0"));
    return fail_on_ == name ? E_INVALIDARG : S_OK;
  }
  int level_;
  std::vector<std::string>& calls_;
  std::string fail_on_;
};

// These are the base setters in the order apply_webview_settings must call them, with the values
// main_window_record yields. Every level, 1 included, starts with them.
const std::vector<std::string> kBase = {"IsStatusBarEnabled=0", "AreDefaultContextMenusEnabled=1",
                                        "IsZoomControlEnabled=0", "AreDevToolsEnabled=0", "IsScriptEnabled=1"};

// `more` is taken by value and appended after kBase, so each case lists only what the successors
// add.
std::vector<std::string> base_and(std::vector<std::string> more) {
  std::vector<std::string> all = kBase;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

struct LevelCase {
  int level;
  std::vector<std::string> expected;
};

class SettingsByRuntimeLevel : public ::testing::TestWithParam<LevelCase> {};

// `new` gives the test one reference. After applying, the count must be back to 1, which means
// every successor interface the function queried for was released again before the test drops its
// own reference.
TEST_P(SettingsByRuntimeLevel, MissingSuccessorsAreSkippedSilently) {
  std::vector<std::string> calls;
  auto* settings = new RecordingSettings(GetParam().level, calls);
  EXPECT_EQ(apply_webview_settings(settings, webview_settings_values(main_window_record())), std::nullopt);
  EXPECT_EQ(calls, GetParam().expected);
  EXPECT_EQ(settings->references(), 1u) << "every queried successor was released";
  settings->Release();
}

// With the main window's values the Settings3 setter is not called, so level 3 lists the same
// calls as level 2. Level 6 adds pinch zoom from Settings5 and swipe navigation from Settings6.
// Each case is named "level N".
INSTANTIATE_TEST_SUITE_P(
    Levels, SettingsByRuntimeLevel,
    ::testing::Values(LevelCase{1, kBase}, LevelCase{2, base_and({"UserAgent=VeloMarch-App"})},
                      LevelCase{3, base_and({"UserAgent=VeloMarch-App"})},
                      LevelCase{4, base_and({"UserAgent=VeloMarch-App", "IsGeneralAutofillEnabled=1"})},
                      LevelCase{6, base_and({"UserAgent=VeloMarch-App", "IsGeneralAutofillEnabled=1",
                                             "IsPinchZoomEnabled=0", "IsSwipeNavigationEnabled=0"})},
                      LevelCase{
                          9, base_and({"UserAgent=VeloMarch-App", "IsGeneralAutofillEnabled=1", "IsPinchZoomEnabled=0",
                                       "IsSwipeNavigationEnabled=0", "IsNonClientRegionSupportEnabled=1"})}),
    case_names::by([](const LevelCase& c) { return std::string("level ") + std::to_string(c.level); }));

TEST(WebviewSettings, WindowChoicesReachTheirSettings) {
  WindowRecord window = main_window_record();
  // With no user agent, no put_UserAgent call is expected even at level 9.
  window.user_agent.reset();
  // The zoom hotkey choice drives two setters: IsZoomControlEnabled and IsPinchZoomEnabled both
  // become 1 below.
  window.zoom_hotkeys_enabled = true;
  window.javascript_disabled = true;
  window.devtools = true;
  window.general_autofill_enabled = false;
  WebviewSettingsValues values = webview_settings_values(window);
  // Set after conversion: false makes the Settings3 setter appear, which it does not with the
  // default values.
  values.browser_accelerator_keys = false;
  std::vector<std::string> calls;
  auto* settings = new RecordingSettings(9, calls);
  EXPECT_EQ(apply_webview_settings(settings, values), std::nullopt);
  EXPECT_EQ(calls, (std::vector<std::string>{"IsStatusBarEnabled=0", "AreDefaultContextMenusEnabled=1",
                                             "IsZoomControlEnabled=1", "AreDevToolsEnabled=1", "IsScriptEnabled=0",
                                             "AreBrowserAcceleratorKeysEnabled=0", "IsGeneralAutofillEnabled=0",
                                             "IsPinchZoomEnabled=1", "IsSwipeNavigationEnabled=0",
                                             "IsNonClientRegionSupportEnabled=1"}));
  settings->Release();
}

// E_INVALIDARG is 0x80070057. The refusal comes at the third base setter, so exactly three calls
// are recorded and the remaining base setters and all successors are skipped. The rfind at 0
// checks only that the text starts with the setter's name and code.
TEST(WebviewSettings, TheFirstRefusedSettingEndsTheWorkWithItsName) {
  std::vector<std::string> calls;
  auto* settings = new RecordingSettings(9, calls, "IsZoomControlEnabled");
  const auto failure = apply_webview_settings(settings, webview_settings_values(main_window_record()));
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, E_INVALIDARG);
  EXPECT_EQ(failure->text.rfind("put_IsZoomControlEnabled failed: 0x80070057", 0), 0u) << failure->text;
  EXPECT_EQ(calls.back(), "IsZoomControlEnabled=0");
  EXPECT_EQ(calls.size(), 3u);
  settings->Release();
}

}  // namespace
}  // namespace velomarch::webview2
