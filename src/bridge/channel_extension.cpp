#include "bridge/channel_extension.hpp"

#include "bridge/decimal.hpp"
#include "wire/wire_names.hpp"

namespace velomarch::bridge {

wire::CallOutcome fetch_channel_data(ChannelDataQueue& queue, const wire::HeaderMap& headers,
                                     std::string_view requester, shell::DocumentNumber requester_document) {
  auto header = headers.find(wire::kChannelIdHeader);
  std::optional<DataId> id;
  if (header != headers.end()) id = parse_u32_decimal(header->second);
  if (!id) return wire::CallOutcome::fail("missing channel id header");
  auto body = queue.take(*id, requester, requester_document);
  if (!body) return wire::CallOutcome::fail("data not found");
  if (auto* json = std::get_if<ChannelBody::Json>(&body->value))
    return wire::CallOutcome::ok_json(std::move(json->text));
  return wire::CallOutcome::ok_bytes(std::move(std::get<wire::RawBytes>(body->value)));
}

std::unique_ptr<shell::Extension> make_channel_extension(std::shared_ptr<ChannelDataQueue> queue) {
  auto extension = std::make_unique<shell::CommandExtension>(std::string(wire::kChannelExtensionName));
  extension->add_command("fetch", [queue = std::move(queue)](shell::Invocation&& call) {
    std::move(call.reply).reply(fetch_channel_data(*queue, call.call.headers, call.webview_label, call.document));
  });
  return extension;
}

}  // namespace velomarch::bridge
