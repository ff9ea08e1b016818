#pragma once
// The HRESULT idiom of platform/windows/hresult.hpp, by its short names inside the WebView2 layer.
#include "platform/windows/hresult.hpp"

namespace velomarch::webview2 {
using windows::check_hr;
using windows::describe_hresult;
using windows::HresultError;
}  // namespace velomarch::webview2
