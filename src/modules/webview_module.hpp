#pragma once
// The `webview` extension: the page lists the webviews and reads where its webview sits in its
// window. Commands that take `label` act on that webview, without it on the calling one; an
// unknown label fails with "webview not found".
#include <memory>

#include "shell/extension.hpp"

namespace velomarch::modules {

std::unique_ptr<shell::Extension> make_webview_module();

}  // namespace velomarch::modules
