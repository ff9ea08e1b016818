#include "bridge/channel.hpp"

#include "bridge/decimal.hpp"
#include "bridge/reply_script.hpp"
#include "wire/wire_names.hpp"

namespace velomarch::bridge {
namespace {
std::string fetch_expression(DataId data_id) {
  return "window.__SHELL_INTERNALS__.invoke('" + std::string(wire::kFetchChannelDataCommand) +
         "', null, { headers: { '" + std::string(wire::kChannelIdHeader) + "': '" + std::to_string(data_id) + "' } })";
}

std::string fetch_script(wire::CallbackId id, DataId data_id, std::optional<std::uint64_t> index) {
  std::string argument = index ? "{ message: response, index: " + std::to_string(*index) + " }" : "response";
  return fetch_expression(data_id) + ".then((response) => " + callback_script(id, argument) + ").catch(console.error)";
}

std::string inline_argument(const ChannelBody& body) {
  if (auto* json = std::get_if<ChannelBody::Json>(&body.value)) return script_value(json->text);
  std::string out = "new Uint8Array(";
  append_bytes_as_json_array(out, std::get<wire::RawBytes>(body.value));
  out += ").buffer";
  return out;
}

bool fits_inline(const ChannelBody& body) {
  if (auto* json = std::get_if<ChannelBody::Json>(&body.value)) return json->text.size() < kChannelJsonLimit;
  return std::get<wire::RawBytes>(body.value).size() < kChannelBytesLimit;
}
}  // namespace

std::string channel_script(wire::CallbackId id, ChannelBody body, std::optional<std::uint64_t> index,
                           ChannelDataQueue& queue, std::string_view owner,
                           std::optional<shell::DocumentNumber> document) {
  if (!fits_inline(body)) return fetch_script(id, queue.store(std::move(body), owner, document), index);
  if (!index) return callback_script(id, inline_argument(body));
  return callback_script(id, "{ message: " + inline_argument(body) + ", index: " + std::to_string(*index) + " }");
}

std::string channel_end_script(wire::CallbackId id, std::uint64_t message_count) {
  return callback_script(id, "{ end: true, index: " + std::to_string(message_count) + " }");
}

Channel::Channel(wire::CallbackId id, std::weak_ptr<shell::Webview> webview, std::shared_ptr<ChannelDataQueue> queue,
                 std::optional<shell::DocumentNumber> document)
    : id_(id), webview_(std::move(webview)), queue_(std::move(queue)), document_(document) {}

Channel::~Channel() {
  auto webview = webview_.lock();
  if (!webview) return;
  std::string script = channel_end_script(id_, next_index_.load());
  if (!document_) {
    webview->evaluate_script(std::move(script));
    return;
  }
  webview->evaluate_script_in(*document_, [script = std::move(script)]() mutable { return std::move(script); });
}

void Channel::send(ChannelBody body) {
  const std::uint64_t index = next_index_.fetch_add(1);
  // Nothing is parked for a page that is gone: nobody would ever fetch it.
  auto webview = webview_.lock();
  if (!webview) return;
  if (!document_)
    return webview->evaluate_script(channel_script(id_, std::move(body), index, *queue_, webview->label()));
  // Made only if the document is still shown, so nothing is parked for a page that has gone.
  webview->evaluate_script_in(*document_, [id = id_, body = std::move(body), index, queue = queue_,
                                           owner = webview->label(), document = *document_]() mutable {
    return channel_script(id, std::move(body), index, *queue, owner, document);
  });
}

void send_on_callback_channel(shell::Webview& webview, ChannelDataQueue& queue, wire::CallbackId id, ChannelBody body,
                              shell::DocumentNumber document) {
  webview.evaluate_script_in(document, [id, body = std::move(body), &queue, owner = webview.label(), document]() mutable {
    return channel_script(id, std::move(body), std::nullopt, queue, owner, document);
  });
}

Result<wire::CallbackId> parse_channel(std::string_view text) {
  if (text.substr(0, kChannelPrefix.size()) != kChannelPrefix) return Error{"invalid channel string"};
  auto id = parse_u32_decimal(text.substr(kChannelPrefix.size()));
  if (!id) return Error{"invalid channel ID"};
  return *id;
}

Result<wire::CallbackId> ChannelArg::operator()(const json::value& v) const {
  if (!v.is_string()) return Error{invalid_type(v, "a string")};
  auto id = parse_channel(std::string_view(v.get_string()));
  if (!id) return Error{id.error()};
  return id.value();
}

}  // namespace velomarch::bridge
