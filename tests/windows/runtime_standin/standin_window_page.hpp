#pragma once
// A page the stand-in can play (VELOMARCH_STANDIN_PAGE=window): window calls through the real
// bridge, one after another, each reply recorded as "Page: window <key> <args> -> ok|error <body>",
// with what Windows itself says of the window after each maximise toggle
// ("Page: native zoomed=<0|1> client=<w>x<h>"). Ends with "Page: window page done".
#include <windows.h>

#include <functional>
#include <string>

namespace velomarch::standin {

// One call over the `ipc` scheme; `answered` gets the response's description
// (Response::describe) once the program has answered.
using AnsweredIpcCall = std::function<void(const std::wstring& command, const std::string& json_args,
                                           std::function<void(const std::string& response)> answered)>;

bool window_page_requested();
// `window` is the program's top-level window.
void play_window_page(const AnsweredIpcCall& ipc, HWND window);

}  // namespace velomarch::standin
