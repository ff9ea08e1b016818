// The environment's inputs: browser arguments, the options object the runtime reads, the language
// and the data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "case_name.hpp"
#include "platform/windows/webview2/browser_arguments.hpp"
#include "platform/windows/webview2/data_folder.hpp"
#include "platform/windows/webview2/environment_options.hpp"
#include "platform/windows/webview2/user_language.hpp"

namespace velomarch::webview2 {
namespace {

constexpr char kFeatures[] = "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

TEST(BrowserArguments, ThisBuildsStringIsTheFeatureSwitchThenAutoplay) {
  EXPECT_EQ(std::string_view(kFeatures).size(), 62u);
  EXPECT_EQ(browser_arguments(main_window_record()),
            std::string(kFeatures) + " --autoplay-policy=no-user-gesture-required");
}

struct ArgumentsCase {
  const char* name;
  std::optional<std::string> window_arguments;
  std::optional<std::string> proxy;
  bool autoplay;
  std::string expected;
};

class BrowserArgumentsTable : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(BrowserArgumentsTable, BuiltFromTheWindow) {
  const auto& c = GetParam();
  WindowRecord window = main_window_record();
  window.additional_browser_args = c.window_arguments;
  if (c.proxy) window.proxy_url = Url::parse(*c.proxy);
  EXPECT_EQ(browser_arguments(window, c.autoplay), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrowserArgumentsTable,
    ::testing::Values(ArgumentsCase{"no_autoplay", {}, {}, false, kFeatures},
                      ArgumentsCase{
                          "http_proxy",
                          {},
                          "http://proxy.example:3128",
                          true,
                          std::string(kFeatures) +
                              " --autoplay-policy=no-user-gesture-required --proxy-server=http://proxy.example:3128"},
                      ArgumentsCase{"http_proxy_default_port",
                                    {},
                                    "http://proxy.example",
                                    false,
                                    std::string(kFeatures) + " --proxy-server=http://proxy.example:80"},
                      ArgumentsCase{"socks5_proxy",
                                    {},
                                    "socks5://10.0.0.1:1080",
                                    false,
                                    std::string(kFeatures) + " --proxy-server=socks5://10.0.0.1:1080"},
                      ArgumentsCase{"socks5_without_port_names_no_proxy", {}, "socks5://10.0.0.1", false, kFeatures},
                      ArgumentsCase{"other_scheme_names_no_proxy", {}, "ftp://proxy.example:21", false, kFeatures},
                      ArgumentsCase{"window_arguments_used_unchanged", "--lang=fr --foo", "http://proxy.example:3128",
                                    true, "--lang=fr --foo"},
                      ArgumentsCase{"empty_window_arguments_still_win", "", {}, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

std::wstring read(ICoreWebView2EnvironmentOptions* options,
                  HRESULT (STDMETHODCALLTYPE ICoreWebView2EnvironmentOptions::*getter)(LPWSTR*)) {
  LPWSTR value = nullptr;
  EXPECT_EQ((options->*getter)(&value), S_OK);
  std::wstring text = value ? value : L"<null>";
  CoTaskMemFree(value);
  return text;
}

TEST(EnvironmentOptions, TheRuntimeReadsThisBuildsValues) {
  auto options = make_environment_options(environment_option_values(main_window_record(), L"de-DE"));
  EXPECT_EQ(
      read(options.get(), &ICoreWebView2EnvironmentOptions::get_AdditionalBrowserArguments),
      L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection --autoplay-policy=no-user-gesture-required");
  EXPECT_EQ(read(options.get(), &ICoreWebView2EnvironmentOptions::get_Language), L"de-DE");
  EXPECT_EQ(read(options.get(), &ICoreWebView2EnvironmentOptions::get_TargetCompatibleBrowserVersion),
            L"143.0.3650.58");
  BOOL flag = TRUE;
  EXPECT_EQ(options->get_AllowSingleSignOnUsingOSPrimaryAccount(&flag), S_OK);
  EXPECT_FALSE(flag);

  auto options6 = options.query<ICoreWebView2EnvironmentOptions6>();
  ASSERT_TRUE(options6);
  flag = TRUE;
  EXPECT_EQ(options6->get_AreBrowserExtensionsEnabled(&flag), S_OK);
  EXPECT_FALSE(flag) << "browser extensions are off";
  auto options5 = options.query<ICoreWebView2EnvironmentOptions5>();
  ASSERT_TRUE(options5);
  EXPECT_EQ(options5->get_EnableTrackingPrevention(&flag), S_OK);
  EXPECT_TRUE(flag) << "the runtime's default stays";
  auto options4 = options.query<ICoreWebView2EnvironmentOptions4>();
  ASSERT_TRUE(options4);
  UINT32 count = 7;
  ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
  EXPECT_EQ(options4->GetCustomSchemeRegistrations(&count, &registrations), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST(EnvironmentOptions, AnswersEachSuccessorAndNothingElse) {
  auto options = make_environment_options({});
  EXPECT_TRUE(options.query<ICoreWebView2EnvironmentOptions2>());
  EXPECT_TRUE(options.query<ICoreWebView2EnvironmentOptions3>());
  EXPECT_TRUE(options.query<ICoreWebView2EnvironmentOptions4>());
  EXPECT_TRUE(options.query<ICoreWebView2EnvironmentOptions5>());
  EXPECT_TRUE(options.query<ICoreWebView2EnvironmentOptions6>());
  EXPECT_FALSE(options.query<ICoreWebView2Settings>());
  LPWSTR value = nullptr;
  EXPECT_EQ(options->get_Language(nullptr), E_POINTER);
  EXPECT_EQ(options->get_Language(&value), S_OK);
  EXPECT_STREQ(value, L"") << "an unknown language leaves the choice to the runtime";
  CoTaskMemFree(value);
}

struct LanguageCase {
  LANGID language;
  const wchar_t* name;
};

class LocaleNames : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LocaleNames, ComeFromTheLanguageIdentifier) { EXPECT_EQ(locale_name_of(GetParam().language), GetParam().name); }

INSTANTIATE_TEST_SUITE_P(Languages, LocaleNames,
                         ::testing::Values(LanguageCase{0x0409, L"en-US"}, LanguageCase{0x0407, L"de-DE"},
                                           LanguageCase{0x0804, L"zh-CN"}, LanguageCase{0x0007, L"de"},
                                           LanguageCase{0x0011, L"ja"}),
                         case_names::by([](const LanguageCase& c) { return c.name; }));

// The Windows tier runs this once more under each of a few known locales and names here the language
// Windows must report for it; a run without that name can only ask for one.
TEST(UserLanguage, WindowsNamesTheUsersLanguage) {
  const char* expected = std::getenv("VELOMARCH_EXPECTED_UI_LANGUAGE");
  if (!expected) {
    EXPECT_FALSE(user_default_ui_language().empty());
    return;
  }
  EXPECT_EQ(user_default_ui_language(), std::wstring(expected, expected + std::strlen(expected)));
}

struct DataFolderCase {
  const char* name;
  std::optional<std::string> window_directory;
  std::optional<std::wstring> local_app_data;
  std::wstring expected;
};

class DataFolder : public ::testing::TestWithParam<DataFolderCase> {};

TEST_P(DataFolder, IsLocalAppDataJoinedWithTheIdentifier) {
  const auto& c = GetParam();
  WindowRecord window = main_window_record();
  window.data_directory = c.window_directory;
  EXPECT_EQ(webview_data_folder(window, "velomarch.com.app-windows", [&] { return c.local_app_data; }), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolder,
    ::testing::Values(
        DataFolderCase{"known_folder",
                       {},
                       L"C:\\Users\\me\\AppData\\Local",
                       L"C:\\Users\\me\\AppData\\Local\\velomarch.com.app-windows"},
        DataFolderCase{"known_folder_with_trailing_separator", {}, L"D:\\", L"D:\\velomarch.com.app-windows"},
        DataFolderCase{"unknown_folder_leaves_the_choice_to_the_runtime", {}, std::nullopt, L""},
        DataFolderCase{"empty_folder_is_unknown", {}, L"", L""},
        DataFolderCase{"window_directory_wins", "E:\\Data\\Ü", L"C:\\Users\\me\\AppData\\Local", L"E:\\Data\\\u00dc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFolder, ResolvesUnderThisUsersProfile) {
  const auto base = local_app_data_folder();
  ASSERT_TRUE(base);
  const std::wstring folder =
      webview_data_folder(main_window_record(), "velomarch.com.app-windows", local_app_data_folder);
  EXPECT_EQ(folder, *base + L"\\velomarch.com.app-windows");
  EXPECT_EQ(folder, webview_data_folder(main_window_record(), "velomarch.com.app-windows", local_app_data_folder))
      << "the same folder for every run";
}

}  // namespace
}  // namespace velomarch::webview2
