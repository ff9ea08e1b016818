// Controller options, external drop and the preferred colour scheme against fakes of the runtime.
#include "platform/windows/webview2/controller_setup.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "support/com_fakes.hpp"

namespace velomarch::webview2 {
namespace {

class RecordingControllerOptions final : public fakes::Counted<ICoreWebView2ControllerOptions> {
 public:
  std::vector<BOOL> private_mode;
  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ProfileName(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_IsInPrivateModeEnabled(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_IsInPrivateModeEnabled(BOOL value) override {
    private_mode.push_back(value);
    return S_OK;
  }

 protected:
  bool offers(REFIID riid) const override { return IsEqualIID(riid, ICoreWebView2ControllerOptions::iid); }
};

TEST(ControllerOptions, PrivateModeFollowsTheWindow) {
  auto* options = new RecordingControllerOptions;
  WindowRecord window = main_window_record();
  EXPECT_EQ(configure_controller_options(options, window), std::nullopt);
  window.incognito = true;
  EXPECT_EQ(configure_controller_options(options, window), std::nullopt);
  EXPECT_EQ(options->private_mode, (std::vector<BOOL>{FALSE, TRUE}));
  options->Release();
}

class RecordingController final : public fakes::Counted<fakes::NotImplementedController> {
 public:
  explicit RecordingController(bool offers_controller4) : controller4_(offers_controller4) {}
  std::vector<BOOL> external_drop;
  HRESULT STDMETHODCALLTYPE put_AllowExternalDrop(BOOL value) override {
    external_drop.push_back(value);
    return S_OK;
  }

 protected:
  bool offers(REFIID riid) const override {
    return IsEqualIID(riid, ICoreWebView2Controller::iid) ||
           (controller4_ && IsEqualIID(riid, ICoreWebView2Controller4::iid));
  }

 private:
  bool controller4_;
};

struct DropCase {
  const char* name;
  bool controller4;
  bool drag_drop_enabled;
  std::vector<BOOL> expected;
};

class ExternalDrop : public ::testing::TestWithParam<DropCase> {};

TEST_P(ExternalDrop, TurnedOffWhenTheShellTakesDrops) {
  auto* controller = new RecordingController(GetParam().controller4);
  WindowRecord window = main_window_record();
  window.drag_drop_enabled = GetParam().drag_drop_enabled;
  EXPECT_EQ(apply_external_drop(controller, window), std::nullopt);
  EXPECT_EQ(controller->external_drop, GetParam().expected);
  EXPECT_EQ(controller->references(), 1u);
  controller->Release();
}

INSTANTIATE_TEST_SUITE_P(Cases, ExternalDrop,
                         ::testing::Values(DropCase{"this_build", true, true, {FALSE}},
                                           DropCase{"older_runtime_skipped", false, true, {}},
                                           DropCase{"runtime_keeps_drops_when_the_shell_does_not", true, false, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

class RecordingProfile final : public fakes::Counted<fakes::NotImplementedProfile> {
 public:
  std::vector<COREWEBVIEW2_PREFERRED_COLOR_SCHEME> schemes;
  HRESULT STDMETHODCALLTYPE put_PreferredColorScheme(COREWEBVIEW2_PREFERRED_COLOR_SCHEME value) override {
    schemes.push_back(value);
    return S_OK;
  }

 protected:
  bool offers(REFIID riid) const override { return IsEqualIID(riid, ICoreWebView2Profile::iid); }
};

class WebviewWithProfile final : public fakes::Counted<fakes::NotImplementedWebview> {
 public:
  WebviewWithProfile(bool offers_13, RecordingProfile* profile) : offers_13_(offers_13), profile_(profile) {}
  HRESULT STDMETHODCALLTYPE get_Profile(ICoreWebView2Profile** out) override {
    profile_->AddRef();
    *out = profile_;
    return S_OK;
  }

 protected:
  bool offers(REFIID riid) const override {
    return IsEqualIID(riid, ICoreWebView2::iid) || (offers_13_ && IsEqualIID(riid, ICoreWebView2_13::iid));
  }

 private:
  bool offers_13_;
  RecordingProfile* profile_;
};

TEST(PreferredColorScheme, CopiedFromTheWindowsTheme) {
  auto* profile = new RecordingProfile;
  auto* webview = new WebviewWithProfile(true, profile);
  EXPECT_EQ(apply_preferred_color_scheme(webview, Theme::Light), std::nullopt);
  EXPECT_EQ(apply_preferred_color_scheme(webview, Theme::Dark), std::nullopt);
  EXPECT_EQ(profile->schemes,
            (std::vector<COREWEBVIEW2_PREFERRED_COLOR_SCHEME>{COREWEBVIEW2_PREFERRED_COLOR_SCHEME_LIGHT,
                                                              COREWEBVIEW2_PREFERRED_COLOR_SCHEME_DARK}));
  EXPECT_EQ(profile->references(), 1u);
  EXPECT_EQ(webview->references(), 1u);
  webview->Release();
  profile->Release();
}

TEST(PreferredColorScheme, SkippedWhenTheRuntimeHasNoProfile) {
  auto* profile = new RecordingProfile;
  auto* webview = new WebviewWithProfile(false, profile);
  EXPECT_EQ(apply_preferred_color_scheme(webview, Theme::Dark), std::nullopt);
  EXPECT_TRUE(profile->schemes.empty());
  webview->Release();
  profile->Release();
}

}  // namespace
}  // namespace velomarch::webview2
