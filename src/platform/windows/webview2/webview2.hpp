#pragma once
// Our WebView2 declarations, the COM helpers, and short names for the long handler interfaces.
#include "platform/windows/webview2/api/common.hpp"
#include "platform/windows/webview2/api/controller.hpp"
#include "platform/windows/webview2/api/environment.hpp"
#include "platform/windows/webview2/api/handlers.hpp"
#include "platform/windows/webview2/api/resources.hpp"
#include "platform/windows/webview2/api/settings.hpp"
#include "platform/windows/webview2/api/webview.hpp"
#include "platform/windows/webview2/com_handler.hpp"
#include "platform/windows/webview2/com_ptr.hpp"

namespace velomarch::webview2 {

using EnvironmentCreatedHandler = ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler;
using ControllerCreatedHandler = ICoreWebView2CreateCoreWebView2ControllerCompletedHandler;
using ScriptAddedHandler = ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler;
using ScriptExecutedHandler = ICoreWebView2ExecuteScriptCompletedHandler;
using WebMessageReceivedHandler = ICoreWebView2WebMessageReceivedEventHandler;
using WebResourceRequestedHandler = ICoreWebView2WebResourceRequestedEventHandler;
using NavigationCompletedHandler = ICoreWebView2NavigationCompletedEventHandler;
using AcceleratorKeyPressedHandler = ICoreWebView2AcceleratorKeyPressedEventHandler;

}  // namespace velomarch::webview2
