#pragma once
// The one dialog this program shows itself: no WebView2 runtime was found.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include <functional>
#include <string>
#include <string_view>

#include "core/thread_affinity.hpp"

namespace velomarch::webview2 {

inline constexpr std::wstring_view kRuntimeDownloadPage =
    L"https://developer.microsoft.com/en-us/microsoft-edge/webview2/#download-section";
inline constexpr std::wstring_view kMissingRuntimeDialogTitle = L"Error";

// Opens a link's target with the shell's default handler.
using LinkOpener = std::function<void(const wchar_t* target)>;

void open_with_shell(const wchar_t* target);

// The dialog's three paragraphs; the second carries the link, whose visible text is its address.
std::wstring missing_runtime_dialog_text();

// Everything TaskDialogIndirect is given. `opener` must outlive the returned config.
TASKDIALOGCONFIG missing_runtime_dialog_config(const std::wstring& text, const LinkOpener& opener);

// Shows the dialog without a parent and returns once the user has dismissed it.
VELOMARCH_LOOP_THREAD void show_missing_runtime_dialog(const LinkOpener& opener = open_with_shell);

}  // namespace velomarch::webview2
