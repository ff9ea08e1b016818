#pragma once
// The webview's user data folder: the user's local application data joined with the identifier,
// the same for every run and instance of the same user.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/window_record.hpp"

namespace velomarch::webview2 {

// FOLDERID_LocalAppData through SHGetKnownFolderPath; nothing when Windows cannot resolve it.
std::optional<std::wstring> local_app_data_folder();

// The window's own data directory when it names one; otherwise the local application data folder
// joined with `identifier` as one component; empty when that folder is unknown (the runtime then
// picks its default location).
std::wstring webview_data_folder(const WindowRecord& window, std::string_view identifier,
                                 const std::function<std::optional<std::wstring>()>& local_app_data);

}  // namespace velomarch::webview2
