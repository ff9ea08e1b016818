#pragma once
// Names the page and the native side share.
#include <string_view>

namespace velomarch::shell {

// The page-side contract is the Windows one, on every host.
inline constexpr std::string_view kOsName = "windows";
inline constexpr std::string_view kChannelExtensionName = "__SHELL_CHANNEL__";
inline constexpr std::string_view kFetchChannelDataCommand = "plugin:__SHELL_CHANNEL__|fetch";
inline constexpr std::string_view kChannelIdHeader = "Shell-Channel-Id";
inline constexpr std::string_view kAppContentScheme = "shell";
inline constexpr std::string_view kIpcScheme = "ipc";

}  // namespace velomarch::shell
