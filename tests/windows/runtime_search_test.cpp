// The runtime search order, over a registry table, a set of files and an environment of our own.
#include "platform/windows/webview2/runtime_search.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace velomarch::webview2 {
namespace {

constexpr wchar_t kStable[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kBeta[] = L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
constexpr wchar_t kCanary[] = L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";
constexpr wchar_t kClients[] = L"Software\\Microsoft\\EdgeUpdate\\Clients\\";
constexpr wchar_t kClientState[] = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";

class TableRegistry final : public RegistryReader {
 public:
  using Key = std::tuple<RegistryRoot, std::wstring, std::wstring>;
  std::map<Key, std::wstring> values;

  std::optional<std::wstring> read_string(RegistryRoot root, std::wstring_view key,
                                          std::wstring_view value) const override {
    auto it = values.find({root, std::wstring(key), std::wstring(value)});
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
};

struct World {
  TableRegistry registry;
  std::set<std::wstring> files;
  std::map<std::wstring, std::wstring> environment;
  std::map<std::wstring, std::wstring> versions;

  RuntimeSearchInputs inputs() const {
    return RuntimeSearchInputs{&registry,
                               [this](std::wstring_view name) -> std::optional<std::wstring> {
                                 auto it = environment.find(std::wstring(name));
                                 if (it == environment.end()) return std::nullopt;
                                 return it->second;
                               },
                               [this](const std::wstring& path) { return files.count(path) > 0; },
                               [this](const std::wstring& path) -> std::optional<std::wstring> {
                                 auto it = versions.find(path);
                                 if (it == versions.end()) return std::nullopt;
                                 return it->second;
                               },
                               L"C:\\Apps\\Velomarch",
                               L"velomarch.exe",
                               L"velomarch.com.app-windows"};
  }
  void policy(RegistryRoot root, const wchar_t* name, const wchar_t* app, const std::wstring& value) {
    registry.values[{root, std::wstring(kPolicyKey) + name, app}] = value;
  }
  void install(const std::wstring& folder) { files.insert(runtime_library_path(folder)); }
};

const std::wstring kUserFolder = L"C:\\Users\\me\\AppData\\Local\\Microsoft\\EdgeWebView\\Application\\143.0.3650.58";
const std::wstring kMachineFolder = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\142.0.3595.94";
const std::wstring kBetaFolder = L"C:\\Program Files (x86)\\Microsoft\\EdgeWebView Beta\\Application\\144.0.3700.1";

// A runtime as EdgeUpdate registers it: its version (`pv`, none: not written) under Clients, its
// folder (none when empty) under ClientState, and whether its library is on disk.
struct Registered {
  RegistryRoot root;
  const wchar_t* client;
  std::optional<std::wstring> version;
  std::wstring folder;
  bool library_present = true;
};

struct Policy {
  RegistryRoot root;
  const wchar_t* name;
  const wchar_t* app;
  std::wstring value;
};

// A folder holding a runtime library of this version, as a fixed-version runtime ships.
struct RuntimeFolder {
  std::wstring folder;
  std::wstring version;
};

struct SearchCase {
  const char* name;
  std::vector<Registered> registered;
  std::map<std::wstring, std::wstring> environment;
  std::vector<Policy> policies;
  std::vector<RuntimeFolder> folders;
  std::optional<RuntimeLocation> expected;  // none: no runtime
};

// The world of one case: its registrations, policies, variables and files.
class RuntimeSearch : public ::testing::TestWithParam<SearchCase> {
 protected:
  void SetUp() override {
    const auto& c = GetParam();
    for (const auto& r : c.registered) {
      if (r.version) world.registry.values[{r.root, std::wstring(kClients) + r.client, L"pv"}] = *r.version;
      if (!r.folder.empty())
        world.registry.values[{r.root, std::wstring(kClientState) + r.client, L"EBWebView"}] = r.folder;
      if (r.library_present) world.install(r.folder);
    }
    world.environment = c.environment;
    for (const auto& p : c.policies) world.policy(p.root, p.name, p.app, p.value);
    for (const auto& f : c.folders) {
      world.install(f.folder);
      world.versions[runtime_library_path(f.folder)] = f.version;
    }
  }

  World world;
};

TEST_P(RuntimeSearch, FindsTheRuntimeMicrosoftsLoaderWouldUse) {
  const auto found = find_runtime(world.inputs());
  ASSERT_EQ(found.has_value(), GetParam().expected.has_value());
  if (!found) return;
  EXPECT_EQ(found->kind, GetParam().expected->kind);
  EXPECT_EQ(found->folder, GetParam().expected->folder);
  EXPECT_EQ(found->version, GetParam().expected->version);
  EXPECT_EQ(found->library, runtime_library_path(GetParam().expected->folder));
}

RuntimeLocation installed(const std::wstring& folder, const std::wstring& version) {
  return {RuntimeKind::Installed, folder, version, runtime_library_path(folder)};
}
RuntimeLocation fixed(const std::wstring& folder, const std::wstring& version) {
  return {RuntimeKind::FixedVersion, folder, version, runtime_library_path(folder)};
}

constexpr auto kUser = RegistryRoot::CurrentUser;
constexpr auto kMachine = RegistryRoot::LocalMachine;
const Registered kUserStable{kUser, kStable, L"143.0.3650.58", kUserFolder};
const Registered kMachineStable{kMachine, kStable, L"142.0.3595.94", kMachineFolder};
const Registered kMachineBeta{kMachine, kBeta, L"144.0.3700.1", kBetaFolder};
const std::wstring kEdgeFolder = L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\143.0.3650.58";
constexpr wchar_t kFolderVariable[] = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";

INSTANTIATE_TEST_SUITE_P(
    Cases, RuntimeSearch,
    ::testing::Values(
        SearchCase{.name = "nothing_registered"},
        SearchCase{
            .name = "per_user", .registered = {kUserStable}, .expected = installed(kUserFolder, L"143.0.3650.58")},
        SearchCase{.name = "per_machine",
                   .registered = {kMachineStable},
                   .expected = installed(kMachineFolder, L"142.0.3595.94")},
        // Microsoft's order: per machine, then per user, whichever is newer.
        SearchCase{.name = "per_machine_before_per_user",
                   .registered = {kMachineStable, kUserStable},
                   .expected = installed(kMachineFolder, L"142.0.3595.94")},
        SearchCase{.name = "placeholder_version_is_no_install",
                   .registered = {{kUser, kStable, L"0.0.0.0", kUserFolder}}},
        SearchCase{.name = "empty_version_is_no_install", .registered = {{kMachine, kStable, L"", kMachineFolder}}},
        SearchCase{.name = "registered_but_library_gone_falls_through_to_user",
                   .registered = {{kMachine, kStable, L"142.0.3595.94", kMachineFolder, false}, kUserStable},
                   .expected = installed(kUserFolder, L"143.0.3650.58")},
        SearchCase{.name = "placeholder_per_machine_falls_through_to_user",
                   .registered = {{kMachine, kStable, L"0.0.0.0", kMachineFolder}, kUserStable},
                   .expected = installed(kUserFolder, L"143.0.3650.58")},
        SearchCase{.name = "folder_recorded_only_in_the_other_scope",
                   .registered = {{kMachine, kStable, L"142.0.3595.94", L"", false},
                                  {kUser, kStable, std::nullopt, kMachineFolder}},
                   .expected = installed(kMachineFolder, L"142.0.3595.94")},
        SearchCase{.name = "no_folder_anywhere", .registered = {{kUser, kStable, L"143.0.3650.58", L"", false}}},
        SearchCase{.name = "stable_before_beta",
                   .registered = {kMachineBeta, kMachineStable},
                   .expected = installed(kMachineFolder, L"142.0.3595.94")},
        SearchCase{.name = "beta_when_no_stable",
                   .registered = {kMachineBeta},
                   .expected = installed(kBetaFolder, L"144.0.3700.1")},
        SearchCase{.name = "channel_preference_reverses_the_order",
                   .registered = {kMachineStable, {kUser, kCanary, L"145.0.1.0", kBetaFolder}, kMachineBeta},
                   .environment = {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"1"}},
                   .expected = installed(kBetaFolder, L"145.0.1.0")},
        SearchCase{.name = "fixed_version_folder_absolute",
                   .environment = {{kFolderVariable, L"D:\\Runtimes\\WebView2"}},
                   .folders = {{L"D:\\Runtimes\\WebView2", L"143.0.3650.58"}},
                   .expected = fixed(L"D:\\Runtimes\\WebView2", L"143.0.3650.58")},
        SearchCase{.name = "fixed_version_folder_relative_to_the_exe",
                   .environment = {{kFolderVariable, L"runtime"}},
                   .folders = {{L"C:\\Apps\\Velomarch\\runtime", L"143.0.3650.58"}},
                   .expected = fixed(L"C:\\Apps\\Velomarch\\runtime", L"143.0.3650.58")},
        SearchCase{.name = "fixed_version_folder_without_a_runtime_is_not_bypassed",
                   .registered = {kUserStable},
                   .environment = {{kFolderVariable, L"D:\\Missing"}}},
        SearchCase{.name = "empty_variable_is_no_override",
                   .registered = {kUserStable},
                   .environment = {{kFolderVariable, L""}},
                   .expected = installed(kUserFolder, L"143.0.3650.58")},
        SearchCase{.name = "fixed_version_folder_from_machine_policy",
                   .registered = {kUserStable},
                   .policies = {{kMachine, L"BrowserExecutableFolder", L"velomarch.exe", L"D:\\Policy"}},
                   .folders = {{L"D:\\Policy", L"141.0.1.2"}},
                   .expected = fixed(L"D:\\Policy", L"141.0.1.2")},
        SearchCase{.name = "environment_folder_before_policy_folder",
                   .environment = {{kFolderVariable, L"D:\\Env"}},
                   .policies = {{kUser, L"BrowserExecutableFolder", L"*", L"D:\\Policy"}},
                   .folders = {{L"D:\\Env", L"143.0.3650.58"}, {L"D:\\Policy", L"143.0.3650.58"}},
                   .expected = fixed(L"D:\\Env", L"143.0.3650.58")},
        SearchCase{.name = "edge_browser_folder_is_refused",
                   .environment = {{kFolderVariable, kEdgeFolder}},
                   .folders = {{kEdgeFolder, L"143.0.3650.58"}}},
        SearchCase{.name = "search_kind_policy_reverses_the_order",
                   .registered = {kMachineStable, kMachineBeta},
                   .policies = {{kUser, L"ChannelSearchKind", L"velomarch.com.app-windows", L"1"}},
                   .expected = installed(kBetaFolder, L"144.0.3700.1")},
        SearchCase{.name = "release_channels_leave_out_stable",
                   .registered = {kMachineStable, kMachineBeta},
                   .environment = {{L"WEBVIEW2_RELEASE_CHANNELS", L"1,3"}},
                   .expected = installed(kBetaFolder, L"144.0.3700.1")},
        SearchCase{.name = "release_channels_without_an_installed_one_find_nothing",
                   .registered = {kUserStable},
                   .environment = {{L"WEBVIEW2_RELEASE_CHANNELS", L"2"}}},
        SearchCase{.name = "a_relative_registered_folder_is_not_loaded",
                   .registered = {{kUser, kStable, L"143.0.3650.58", L"EdgeWebView\\143"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RuntimeSearchMiss, AnEdgeBrowserFolderIsToldApartFromAMissingRuntime) {
  World world;
  const std::wstring edge = kEdgeFolder;
  world.install(edge);
  world.versions[runtime_library_path(edge)] = L"143.0.3650.58";
  LoaderSettings settings;
  settings.browser_executable_folder = edge;
  auto found = search_runtime(world.inputs(), settings);
  EXPECT_FALSE(found.location);
  EXPECT_EQ(found.miss, SearchMiss::EdgeBrowserFolder);
  settings.browser_executable_folder = L"D:\\Nothing";
  found = search_runtime(world.inputs(), settings);
  EXPECT_FALSE(found.location);
  EXPECT_EQ(found.miss, SearchMiss::NotFound);
}

TEST(RuntimeLibraryPath, SitsUnderTheEmbeddedBrowserFolder) {
  EXPECT_EQ(runtime_library_path(L"C:\\R\\1.2.3.4"), L"C:\\R\\1.2.3.4\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
  EXPECT_EQ(runtime_library_path(L"C:\\R\\1.2.3.4\\"), L"C:\\R\\1.2.3.4\\EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

}  // namespace
}  // namespace velomarch::webview2
