#include "platform/windows/webview2/runtime_search.hpp"

#include <windows.h>

#include <array>
#include <cstdio>
#include <vector>

namespace velomarch::webview2 {

namespace {

constexpr std::array<std::wstring_view, 4> kChannelClientIds = {
    kStableClientId,                            // stable
    L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}",  // beta
    L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}",  // dev
    L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}",  // canary
};

bool is_absolute(std::wstring_view path) {
  return (path.size() >= 2 && path[1] == L':') || (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

std::wstring join(std::wstring_view folder, std::wstring_view tail) {
  std::wstring out(folder);
  if (!out.empty() && out.back() != L'\\' && out.back() != L'/') out += L'\\';
  out += tail;
  return out;
}

// A registration counts when its version is set and is not the placeholder EdgeUpdate leaves behind.
bool usable_version(const std::optional<std::wstring>& pv) { return pv && !pv->empty() && *pv != L"0.0.0.0"; }

std::optional<RuntimeLocation> find_fixed(const RuntimeSearchInputs& in, std::wstring_view folder_setting) {
  const std::wstring folder =
      is_absolute(folder_setting) ? std::wstring(folder_setting) : join(in.exe_folder, folder_setting);
  RuntimeLocation location{RuntimeKind::FixedVersion, folder, {}, runtime_library_path(folder)};
  if (!in.file_exists(location.library)) return std::nullopt;
  auto version = in.file_version(location.library);
  if (!version || version->empty()) return std::nullopt;
  location.version = std::move(*version);
  return location;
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
    if (in.file_exists(location.library)) return location;
  }
  return std::nullopt;
}

}  // namespace

std::wstring runtime_library_path(std::wstring_view folder) {
  return join(folder, L"EBWebView\\x64\\EmbeddedBrowserWebView.dll");
}

std::optional<RuntimeLocation> find_runtime(const RuntimeSearchInputs& in) {
  if (auto folder = in.environment(kBrowserFolderVariable); folder && !folder->empty()) return find_fixed(in, *folder);
  std::vector<std::wstring_view> channels(kChannelClientIds.begin(), kChannelClientIds.end());
  if (in.environment(kChannelPreferenceVariable) == std::optional<std::wstring>(L"1")) {
    channels.assign(kChannelClientIds.rbegin(), kChannelClientIds.rend());
  }
  for (std::wstring_view id : channels) {
    if (auto location = find_installed(in, id)) return location;
  }
  return std::nullopt;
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
  wchar_t text[64];
  std::swprintf(text, 64, L"%u.%u.%u.%u", HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
                HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS));
  return std::wstring(text);
}

std::wstring exe_folder() {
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
  const auto slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace

RuntimeSearchInputs system_search_inputs(const RegistryReader& registry) {
  return RuntimeSearchInputs{&registry, environment_variable, file_exists, file_version, exe_folder()};
}

}  // namespace velomarch::webview2
