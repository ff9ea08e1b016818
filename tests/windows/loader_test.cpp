// The loader against the real registry and file system of the Wine prefix, which the tier script
// prepares per scenario (VELOMARCH_RUNTIME_SCENARIO: none, per-user, per-machine, both, fixed,
// policy-fixed; and folders that are no runtime: edge-folder, no-library, no-entry) with the runtime
// stand-in at VELOMARCH_STANDIN_FOLDER. Without a scenario these tests are skipped.
#include "platform/windows/webview2/loader.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows/webview2/environment_options.hpp"

namespace velomarch::webview2 {
namespace {

std::wstring variable(const wchar_t* name) {
  const wchar_t* value = _wgetenv(name);
  return value ? value : L"";
}

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    scenario_ = variable(L"VELOMARCH_RUNTIME_SCENARIO");
    folder_ = variable(L"VELOMARCH_STANDIN_FOLDER");
    if (scenario_.empty()) GTEST_SKIP() << "run by tests/tiers/50-windows.sh, which prepares the registry";
  }
  bool runtime_expected() const {
    return scenario_ != L"none" && scenario_ != L"edge-folder" && scenario_ != L"no-library" && scenario_ != L"no-entry";
  }
  int expected_kind() const { return scenario_ == L"fixed" || scenario_ == L"policy-fixed" ? 1 : 0; }
  // What creation answers at once when the folder is no runtime.
  HRESULT expected_refusal() const {
    if (scenario_ == L"edge-folder") return HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);
    if (scenario_ == L"no-entry") return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  }

  // The stand-in's record of calls, read from the library the loader loaded into this process.
  std::wstring standin_calls() const {
    HMODULE module = GetModuleHandleW(runtime_library_path(folder_).c_str());
    if (!module) return L"<stand-in not loaded>";
    using CallsFn = const wchar_t* (*)();
    auto calls = reinterpret_cast<CallsFn>(reinterpret_cast<void*>(GetProcAddress(module, "VelomarchStandInCalls")));
    return calls ? calls() : L"<no record export>";
  }

  std::wstring scenario_;
  std::wstring folder_;
};

// Runs the thread's message loop until `done`: the runtime answers through it.
void pump_until(const bool& done) {
  MSG message;
  while (!done && GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

TEST_F(Loader, VersionQueryAnswersForTheDefaultSearch) {
  const auto version = available_browser_version();
  if (!runtime_expected()) {
    EXPECT_FALSE(version) << "found a runtime in an empty prefix";
  } else {
    ASSERT_TRUE(version);
    EXPECT_EQ(*version, L"143.0.3650.58");
  }
  EXPECT_EQ(runtime_installed(), runtime_expected());
  EXPECT_EQ(runtime_installed(), runtime_expected()) << "asked again: the first answer holds";
}

TEST_F(Loader, CreationWithoutARuntimeFailsAtOnceAndNeverCallsBack) {
  if (runtime_expected()) GTEST_SKIP() << "a runtime is registered in this scenario";
  bool called = false;
  auto handler = make_handler<EnvironmentCreatedHandler>([&](HRESULT, ICoreWebView2Environment*) {
    called = true;
    return S_OK;
  });
  EXPECT_EQ(create_environment(L"C:\\data", nullptr, handler.get()), expected_refusal());
  EXPECT_FALSE(called);
}

struct Created {
  bool done = false;
  HRESULT result = E_PENDING;
  ComPtr<ICoreWebView2Environment> environment;
};

Created create_and_wait(const std::wstring& data_folder) {
  Created created;
  auto options = make_environment_options(environment_option_values(main_window_record(), L"en-US"));
  auto handler = make_handler<EnvironmentCreatedHandler>([&created](HRESULT hr, ICoreWebView2Environment* environment) {
    created.result = hr;
    created.environment = ComPtr<ICoreWebView2Environment>::retain(environment);
    created.done = true;
    return S_OK;
  });
  const HRESULT started = create_environment(data_folder, options.get(), handler.get());
  EXPECT_EQ(started, S_OK);
  if (SUCCEEDED(started)) pump_until(created.done);
  return created;
}

TEST_F(Loader, CreationReachesTheRuntimeWithOurFolderArgumentsAndOptions) {
  if (!runtime_expected()) GTEST_SKIP() << "no runtime in this scenario";
  const std::wstring data_folder = L"C:\\users\\velomarch\\AppData\\Local\\velomarch.com.app-windows";
  Created created = create_and_wait(data_folder);
  EXPECT_EQ(created.result, S_OK);
  ASSERT_TRUE(created.environment);
  LPWSTR version = nullptr;
  EXPECT_EQ(created.environment->get_BrowserVersionString(&version), S_OK);
  EXPECT_STREQ(version, L"143.0.3650.58");
  CoTaskMemFree(version);

  Created without_folder = create_and_wait(L"");
  EXPECT_EQ(without_folder.result, S_OK);

  const std::wstring options =
      L" additionalBrowserArguments=--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
      L" --autoplay-policy=no-user-gesture-required language=en-US targetCompatibleBrowserVersion=143.0.3650.58"
      L" allowSingleSignOn=0 exclusiveUserDataFolderAccess=0 customCrashReporting=0 customSchemes=0"
      L" trackingPrevention=1 browserExtensions=0";
  const std::wstring call = L"CreateWebViewEnvironmentWithOptionsInternal checkRunningInstance=1 runtimeKind=" +
                            std::to_wstring(expected_kind());
  EXPECT_EQ(standin_calls(), call + L" userDataFolder=" + data_folder + options + L"\n" +
                                 L"Environment.get_BrowserVersionString\n" + call + L" userDataFolder=<null>" +
                                 options + L"\n");
}

// Sets an environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) { SetEnvironmentVariableW(name, value); }
  ~ScopedVariable() { SetEnvironmentVariableW(name_, nullptr); }

 private:
  const wchar_t* name_;
};

TEST_F(Loader, OverridesReplaceTheDataFolderAndAddArgumentsOnceEvenWhenTheOptionsAreUsedAgain) {
  if (!runtime_expected()) GTEST_SKIP() << "no runtime in this scenario";
  ScopedVariable folder(L"WEBVIEW2_USER_DATA_FOLDER", L"C:\\override\\data");
  ScopedVariable arguments(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"--remote-debugging-port=9222");
  auto options = make_environment_options(environment_option_values(main_window_record(), L"en-US"));
  const std::wstring before = standin_calls();
  for (int attempt = 0; attempt < 2; ++attempt) {
    Created created;
    auto handler =
        make_handler<EnvironmentCreatedHandler>([&created](HRESULT hr, ICoreWebView2Environment* environment) {
          created.result = hr;
          created.environment = ComPtr<ICoreWebView2Environment>::retain(environment);
          created.done = true;
          return S_OK;
        });
    ASSERT_EQ(create_environment(L"C:\\ours", options.get(), handler.get()), S_OK);
    pump_until(created.done);
    EXPECT_EQ(created.result, S_OK);
  }
  const std::wstring call = L"CreateWebViewEnvironmentWithOptionsInternal checkRunningInstance=1 runtimeKind=" +
                            std::to_wstring(expected_kind()) +
                            L" userDataFolder=C:\\override\\data additionalBrowserArguments="
                            L"--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection"
                            L" --autoplay-policy=no-user-gesture-required --remote-debugging-port=9222 language=en-US"
                            L" targetCompatibleBrowserVersion=143.0.3650.58 allowSingleSignOn=0"
                            L" exclusiveUserDataFolderAccess=0 customCrashReporting=0 customSchemes=0"
                            L" trackingPrevention=1 browserExtensions=0\n";
  const std::wstring calls = standin_calls();
  ASSERT_EQ(calls.compare(0, before.size(), before), 0);
  EXPECT_EQ(calls.substr(before.size()), call + call);
}

// A search that finds version 1, 2, 3… in turn, or nothing where `misses` says so.
struct CountingSearch {
  int count = 0;
  std::vector<bool> misses;
  RuntimeSearchResult operator()() {
    ++count;
    if (static_cast<std::size_t>(count) <= misses.size() && misses[static_cast<std::size_t>(count - 1)]) return {};
    RuntimeLocation found;
    found.version = std::to_wstring(count);
    return {found};
  }
};

std::wstring version_of(const RuntimeSearchResult& result) { return result.location ? result.location->version : L"-"; }

TEST(RuntimeSearches, TheStartUpSearchServesOnlyTheFirstCreation) {
  struct Case {
    const char* name;
    std::vector<bool> misses;
    std::vector<const char*> calls;   // "query" or "create", in order
    std::vector<std::wstring> found;  // the version each call answers; "-" for a miss
    int searches;
  };
  const Case cases[] = {
      {"one search for the start-up's query and creation", {}, {"query", "create"}, {L"1", L"1"}, 1},
      {"a retry searches again", {}, {"query", "create", "create"}, {L"1", L"1", L"2"}, 2},
      {"nothing kept after the first creation",
       {},
       {"query", "create", "query", "create"},
       {L"1", L"1", L"2", L"3"},
       3},
      {"the latest query before the creation serves it", {}, {"query", "query", "create"}, {L"1", L"2", L"2"}, 2},
      {"a creation without a query searches", {}, {"create", "create"}, {L"1", L"2"}, 2},
      {"a miss is searched again at creation", {true}, {"query", "create"}, {L"-", L"2"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto search = std::make_shared<CountingSearch>();
    search->misses = c.misses;
    RuntimeSearches searches([search] { return (*search)(); });
    std::vector<std::wstring> found;
    for (const char* call : c.calls)
      found.push_back(version_of(std::string_view(call) == "query" ? searches.for_query() : searches.for_creation()));
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(search->count, c.searches);
  }
}

}  // namespace
}  // namespace velomarch::webview2
