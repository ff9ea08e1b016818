#pragma once
// DevTools protocol over the pipe: commands matched to their replies by id, events handed to one
// sink, sessions (flattened) named by their id on each message.
#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/json.hpp"
#include "core/thread_affinity.hpp"
#include "platform/chromium/devtools_pipe.hpp"

namespace velomarch::chromium {

// A command's reply: its result object, or the protocol's error message.
struct CommandReply {
  json::object result;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

struct DevToolsEvent {
  std::string method;
  json::object params;
  std::string session_id;  // empty for the browser's own events
};

class DevToolsClient {
 public:
  using ReplyHandler = std::function<void(CommandReply)>;   // on the reader thread
  using EventHandler = std::function<void(DevToolsEvent)>;  // on the reader thread
  using ClosedHandler = std::function<void()>;              // on the reader thread, once

  DevToolsClient(int command_fd, int message_fd);
  ~DevToolsClient();

  // Before any command; the handlers must not block (they run on the reader thread).
  void start(EventHandler on_event, ClosedHandler on_closed);

  // The reply arrives on the reader thread; a closed connection replies with an error.
  VELOMARCH_ANY_THREAD void call(std::string_view method, json::object params, std::string_view session_id,
                                 ReplyHandler on_reply);
  VELOMARCH_ANY_THREAD std::future<CommandReply> call(std::string_view method, json::object params = {},
                                                      std::string_view session_id = {});
  // The reply is not awaited; a failure is reported on stderr.
  VELOMARCH_ANY_THREAD void send(std::string_view method, json::object params, std::string_view session_id = {});

  bool closed() const { return closed_; }
  // Waits for the reader to finish (the browser has gone).
  void join() { pipe_.join(); }

 private:
  void on_message(std::string_view text);
  void dispatch(std::string_view text);
  void on_closed();

  DevToolsPipe pipe_;
  std::atomic<std::uint64_t> next_id_{1};
  std::mutex pending_mutex_;
  std::map<std::uint64_t, ReplyHandler> pending_;
  EventHandler on_event_;
  ClosedHandler on_closed_;
  std::atomic<bool> closed_{false};
};

}  // namespace velomarch::chromium
