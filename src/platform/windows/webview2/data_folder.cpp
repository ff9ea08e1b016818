#include "platform/windows/webview2/data_folder.hpp"

// windows.h must come before the shell headers.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "platform/windows/hresult.hpp"
#include "platform/windows/wide_text.hpp"

namespace velomarch::webview2 {

std::optional<std::wstring> local_app_data_folder() {
  PWSTR path = nullptr;
  std::optional<std::wstring> folder;
  if (!windows::check_hr(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &path), "SHGetKnownFolderPath") &&
      path && *path)
    folder = path;
  CoTaskMemFree(path);
  return folder;
}

std::wstring webview_data_folder(const WindowRecord& window, std::string_view identifier,
                                 const std::function<std::optional<std::wstring>()>& local_app_data) {
  if (window.data_directory) return windows::widen(*window.data_directory);
  auto base = local_app_data();
  if (!base || base->empty()) return {};
  std::wstring folder = std::move(*base);
  if (folder.back() != L'\\') folder += L'\\';
  return folder + windows::widen(identifier);
}

}  // namespace velomarch::webview2
