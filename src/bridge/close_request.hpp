#pragma once
// Closing a window that a page holds open. A page that listens for "shell://close-requested" keeps
// its window open when the user asks to close it; the page API then answers with
// "plugin:window|destroy" unless a handler prevented the close. The permission table does not
// grant that command, and granting it would let any page close its window at any time, so the
// bridge honours exactly this answer instead: once per pending user request, for the caller's own
// window, from a local page.
#include <string_view>

#include "shell/page_call.hpp"

namespace velomarch::bridge {

inline constexpr std::string_view kCloseAnswerCommand = "plugin:window|destroy";

// The call names the caller's own window as the page API's destroy does: {"label": "<window>"}.
bool is_close_answer(const PageCall& call, std::string_view window_label);

}  // namespace velomarch::bridge
