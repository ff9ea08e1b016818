#pragma once
// Channels: a page callback the native side may run many times. The message form (a command's
// "__CHANNEL__:<id>" argument) wraps each message in { message, index } and ends with
// { end: true, index }; the callback form carries one message-transport reply as it is.
// Small messages go inside the evaluated script; larger ones wait in the ChannelDataQueue and the
// script makes the page fetch them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/channel_data_queue.hpp"
#include "core/result.hpp"
#include "core/thread_affinity.hpp"
#include "shell/command_args.hpp"
#include "shell/webview.hpp"

namespace velomarch::bridge {

// JSON texts shorter than this, and byte bodies shorter than kChannelBytesLimit, travel inline.
inline constexpr std::size_t kChannelJsonLimit = 8192;
inline constexpr std::size_t kChannelBytesLimit = 1024;
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// The script that delivers `body` on channel `id`: with `index` in the message form, without it in
// the callback form. A large body is stored in `queue` first, for the webview labelled `owner`
// (and its `document`, when given).
std::string channel_script(wire::CallbackId id, ChannelBody body, std::optional<std::uint64_t> index,
                           ChannelDataQueue& queue, std::string_view owner = {},
                           std::optional<shell::DocumentNumber> document = std::nullopt);
std::string channel_end_script(wire::CallbackId id, std::uint64_t message_count);

class Channel {
 public:
  // With `document`, messages reach that document of the webview only, and what is parked for
  // them answers its fetch only.
  Channel(wire::CallbackId id, std::weak_ptr<shell::Webview> webview, std::shared_ptr<ChannelDataQueue> queue,
          std::optional<shell::DocumentNumber> document = std::nullopt);
  // Tells the page that nothing follows. Share a channel between threads through a shared_ptr;
  // the end goes out when the last holder lets go.
  ~Channel();
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;

  wire::CallbackId id() const { return id_; }
  VELOMARCH_ANY_THREAD void send(ChannelBody body);
  VELOMARCH_ANY_THREAD void send_json(std::string json_text) { send({ChannelBody::Json{std::move(json_text)}}); }
  VELOMARCH_ANY_THREAD void send_bytes(wire::RawBytes bytes) { send({std::move(bytes)}); }

 private:
  wire::CallbackId id_;
  std::weak_ptr<shell::Webview> webview_;
  std::shared_ptr<ChannelDataQueue> queue_;
  std::optional<shell::DocumentNumber> document_;
  std::atomic<std::uint64_t> next_index_{0};
};

// The callback form: one reply, no envelope, for `document` of `webview` only.
VELOMARCH_ANY_THREAD void send_on_callback_channel(shell::Webview& webview, ChannelDataQueue& queue,
                                                   wire::CallbackId id, ChannelBody body,
                                                   shell::DocumentNumber document = 0);

// "__CHANNEL__:<id>": fails with "invalid channel string" or "invalid channel ID".
Result<wire::CallbackId> parse_channel(std::string_view text);

// For extract_arg: a channel argument, failing inside the usual "invalid args" text.
struct ChannelArg {
  Result<wire::CallbackId> operator()(const json::value& v) const;
};

}  // namespace velomarch::bridge
