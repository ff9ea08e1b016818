#pragma once
// The bridge's own extension, __SHELL_CHANNEL__: its one command, "fetch", hands the page a body
// parked in the ChannelDataQueue, named by the Shell-Channel-Id header.
#include <memory>

#include "bridge/channel_data_queue.hpp"
#include "shell/extension.hpp"

namespace velomarch::bridge {

// Fails with "missing channel id header" or "data not found".
// Answers only the webview labelled `requester` with data parked for it, and data parked for one
// document of it only that document.
wire::CallOutcome fetch_channel_data(ChannelDataQueue& queue, const wire::HeaderMap& headers,
                                     std::string_view requester = {}, shell::DocumentNumber requester_document = 0);

std::unique_ptr<shell::Extension> make_channel_extension(std::shared_ptr<ChannelDataQueue> queue);

}  // namespace velomarch::bridge
