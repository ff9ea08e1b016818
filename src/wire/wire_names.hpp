#pragma once
// Names the page and the native side share.
#include <string_view>

namespace velomarch::wire {

// The page-side contract is the Windows one, on every host.
inline constexpr std::string_view kOsName = "windows";
inline constexpr std::string_view kChannelExtensionName = "__SHELL_CHANNEL__";
inline constexpr std::string_view kFetchChannelDataCommand = "plugin:__SHELL_CHANNEL__|fetch";
inline constexpr std::string_view kChannelIdHeader = "Shell-Channel-Id";
inline constexpr std::string_view kAppContentScheme = "shell";
inline constexpr std::string_view kIpcScheme = "ipc";
// Posted by the webview layer's first script in every new top-level document, before any page
// script runs; webviews without a navigation event of their own count documents by it. A page
// that posts it too only forgets its own listeners and pending replies.
inline constexpr std::string_view kDocumentCreatedMessage = "__SHELL_DOCUMENT_CREATED__";

}  // namespace velomarch::wire
