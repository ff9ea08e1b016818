#pragma once
// Finding a WebView2 runtime the way Microsoft documents it: a fixed-version folder named by
// WEBVIEW2_BROWSER_EXECUTABLE_FOLDER, otherwise the Evergreen runtime registered by EdgeUpdate
// (stable channel first; per machine before per user, as Microsoft documents environment creation).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/windows/webview2/registry.hpp"

namespace velomarch::webview2 {

// The values the runtime's creation entry point takes as its runtime type.
enum class RuntimeKind : int { Installed = 0, FixedVersion = 1 };

struct RuntimeLocation {
  RuntimeKind kind = RuntimeKind::Installed;
  std::wstring folder;   // the runtime's version folder, or the fixed-version folder
  std::wstring version;  // e.g. 143.0.3650.58
  std::wstring library;  // folder\EBWebView\x64\EmbeddedBrowserWebView.dll
};

// Everything the search looks at, so tests can replace each part.
struct RuntimeSearchInputs {
  const RegistryReader* registry = nullptr;
  std::function<std::optional<std::wstring>(std::wstring_view name)> environment;
  std::function<bool(const std::wstring& path)> file_exists;
  std::function<std::optional<std::wstring>(const std::wstring& path)> file_version;
  std::wstring exe_folder;  // relative fixed-version folders are taken from here
};

inline constexpr std::wstring_view kBrowserFolderVariable = L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER";
inline constexpr std::wstring_view kChannelPreferenceVariable = L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE";
inline constexpr std::wstring_view kStableClientId = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

std::wstring runtime_library_path(std::wstring_view folder);

std::optional<RuntimeLocation> find_runtime(const RuntimeSearchInputs& inputs);

// The search over this process's environment, file system and registry.
RuntimeSearchInputs system_search_inputs(const RegistryReader& registry);

}  // namespace velomarch::webview2
