#include "platform/windows/webview2/runtime_search.hpp"

#include <windows.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/windows/app_user_model_id.hpp"
#include "platform/windows/wide_text.hpp"

namespace velomarch::webview2 {

namespace {

constexpr std::array<std::wstring_view, 4> kChannelClientIds = {
    kStableClientId,                            // stable
    L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",  // beta
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",  // dev
    L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}",  // canary
};

// A drive and its root, or a UNC path; "C:name" is relative to that drive's current folder.
bool is_absolute(std::wstring_view path) {
  const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
  return (path.size() >= 3 && path[1] == L':' && separator(path[2])) ||
         (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

std::wstring join(std::wstring_view folder, std::wstring_view tail) {
  std::wstring out(folder);
  if (!out.empty() && out.back() != L'\\' && out.back() != L'/') out += L'\\';
  out += tail;
  return out;
}

// A registration counts when its version is set and is not the placeholder EdgeUpdate leaves behind.
bool usable_version(const std::optional<std::wstring>& pv) { return pv && !pv->empty() && *pv != L"0.0.0.0"; }

RuntimeSearchResult find_fixed(const RuntimeSearchInputs& in, std::wstring_view folder_setting) {
  const std::wstring folder =
      is_absolute(folder_setting) ? std::wstring(folder_setting) : join(in.exe_folder, folder_setting);
  // The runtime refuses to run from an Edge browser's own folder.
  if (is_edge_browser_folder(folder)) return {std::nullopt, SearchMiss::EdgeBrowserFolder};
  RuntimeLocation location{RuntimeKind::FixedVersion, folder, {}, runtime_library_path(folder)};
  if (!is_absolute(location.library) || !in.file_exists(location.library)) return {};
  auto version = in.file_version(location.library);
  if (!version || version->empty()) return {};
  location.version = std::move(*version);
  return {std::move(location)};
}

std::optional<RuntimeLocation> find_installed(const RuntimeSearchInputs& in, std::wstring_view client_id) {
  const std::wstring clients = std::wstring(L"Software\\Microsoft\\EdgeUpdate\\Clients\\") + std::wstring(client_id);
  const std::wstring state = std::wstring(L"Software\\Microsoft\\EdgeUpdate\\ClientState\\") + std::wstring(client_id);
  // Microsoft searches an installed runtime per machine first, then per user.
  for (RegistryRoot scope : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
    const auto pv = in.registry->read_string(scope, clients, L"pv");
    if (!usable_version(pv)) continue;
    // The install folder normally sits beside the registration; older installs kept only one of them.
    const RegistryRoot other =
        scope == RegistryRoot::CurrentUser ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
    auto folder = in.registry->read_string(scope, state, L"EBWebView");
    if (!folder || folder->empty()) folder = in.registry->read_string(other, state, L"EBWebView");
    if (!folder || folder->empty()) continue;
    RuntimeLocation location{RuntimeKind::Installed, *folder, *pv, runtime_library_path(*folder)};
    // Only an absolute path is loaded, so no search path decides which library it is.
    if (is_absolute(location.library) && in.file_exists(location.library)) return location;
  }
  return std::nullopt;
}

}  // namespace

std::wstring runtime_library_path(std::wstring_view folder) {
  return join(folder, L"EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

OverrideSources override_sources(const RuntimeSearchInputs& in) {
  OverrideSources sources;
  sources.environment = in.environment;
  if (in.registry) {
    const RegistryReader* registry = in.registry;
    sources.policy = [registry](PolicyRoot root, std::wstring_view policy, std::wstring_view value) {
      const RegistryRoot scope = root == PolicyRoot::LocalMachine ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
      return registry->read_policy(scope, std::wstring(kPolicyKey) + std::wstring(policy), value);
    };
  }
  sources.app_user_model_id = in.app_user_model_id;
  sources.exe_name = in.exe_name;
  return sources;
}

RuntimeSearchResult search_runtime(const RuntimeSearchInputs& in, const LoaderSettings& settings) {
  // A browser folder wins over the channel choice, whatever its channel.
  if (!settings.browser_executable_folder.empty()) return find_fixed(in, settings.browser_executable_folder);
  static constexpr unsigned kChannelBits[] = {kReleaseChannelStable, kReleaseChannelBeta, kReleaseChannelDev,
                                              kReleaseChannelCanary};
  std::vector<std::wstring_view> channels;
  for (std::size_t i = 0; i < kChannelClientIds.size(); ++i)
    if (settings.release_channels & kChannelBits[i]) channels.push_back(kChannelClientIds[i]);
  if (settings.channel_search_kind == ChannelSearchKind::LeastStable) std::reverse(channels.begin(), channels.end());
  for (std::wstring_view id : channels) {
    if (auto location = find_installed(in, id)) return {std::move(location)};
  }
  return {};
}

std::optional<RuntimeLocation> find_runtime(const RuntimeSearchInputs& in) {
  return search_runtime(in, effective_loader_settings(LoaderSettings{}, override_sources(in))).location;
}

namespace {

std::optional<std::wstring> environment_variable(std::wstring_view name) {
  const std::wstring key(name);
  const DWORD n = GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD written = GetEnvironmentVariableW(key.c_str(), value.data(), n);
  value.resize(written);
  return value;
}

bool file_exists(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::optional<std::wstring> file_version(const std::wstring& path) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return std::nullopt;
  VS_FIXEDFILEINFO* info = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info) return std::nullopt;
  std::string text;
  for (const WORD part : {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                          LOWORD(info->dwFileVersionLS)}) {
    if (!text.empty()) text += '.';
    text += std::to_string(part);
  }
  return windows::widen(text);
}

std::wstring exe_path() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path;
}


}  // namespace

RuntimeSearchInputs system_search_inputs(const RegistryReader& registry) {
  const std::wstring exe = exe_path();
  const auto slash = exe.find_last_of(L"\\/");
  std::wstring folder = slash == std::wstring::npos ? std::wstring() : exe.substr(0, slash);
  std::wstring name = slash == std::wstring::npos ? exe : exe.substr(slash + 1);
  return RuntimeSearchInputs{&registry,       environment_variable, file_exists,        file_version,
                             std::move(folder), std::move(name),      windows::app_user_model_id()};
}

}  // namespace velomarch::webview2
