#include "platform/chromium/devtools_client.hpp"

#include <iostream>

namespace velomarch::chromium {
namespace {
constexpr std::string_view kClosed = "the browser connection is closed";
}

DevToolsClient::DevToolsClient(int command_fd, int message_fd) : pipe_(command_fd, message_fd) {}

DevToolsClient::~DevToolsClient() { pipe_.join(); }

void DevToolsClient::start(EventHandler on_event, ClosedHandler on_closed) {
  on_event_ = std::move(on_event);
  on_closed_ = std::move(on_closed);
  pipe_.start([this](std::string_view text) { on_message(text); }, [this] { this->on_closed(); });
}

void DevToolsClient::call(std::string_view method, json::object params, std::string_view session_id,
                          ReplyHandler on_reply) {
  const std::uint64_t id = next_id_++;
  json::object message;
  message["id"] = id;
  message["method"] = json::string_view(method.data(), method.size());
  message["params"] = std::move(params);
  if (!session_id.empty()) message["sessionId"] = json::string_view(session_id.data(), session_id.size());
  {
    std::lock_guard lock(pending_mutex_);
    if (closed_) {
      on_reply({{}, std::string(kClosed)});
      return;
    }
    pending_.emplace(id, std::move(on_reply));
  }
  if (!pipe_.send(json::serialize(message))) {
    ReplyHandler handler;
    {
      std::lock_guard lock(pending_mutex_);
      auto it = pending_.find(id);
      if (it == pending_.end()) return;
      handler = std::move(it->second);
      pending_.erase(it);
    }
    handler({{}, std::string(kClosed)});
  }
}

std::future<CommandReply> DevToolsClient::call(std::string_view method, json::object params,
                                               std::string_view session_id) {
  auto promise = std::make_shared<std::promise<CommandReply>>();
  auto future = promise->get_future();
  call(method, std::move(params), session_id, [promise](CommandReply reply) { promise->set_value(std::move(reply)); });
  return future;
}

void DevToolsClient::send(std::string_view method, json::object params, std::string_view session_id) {
  std::string name(method);
  call(method, std::move(params), session_id, [name](const CommandReply& reply) {
    // Nobody waits for these; a failure is still worth a line for whoever runs the host.
    if (!reply.ok() && reply.error != kClosed) std::cerr << "devtools: " << name << ": " << reply.error << "\n";
  });
}

void DevToolsClient::on_message(std::string_view text) {
  // The reader thread must survive anything the browser sends.
  try {
    dispatch(text);
  } catch (const std::exception& e) {
    std::cerr << "devtools: unreadable message: " << e.what() << "\n";
  }
}

void DevToolsClient::dispatch(std::string_view text) {
  boost::system::error_code ec;
  json::value parsed = json::parse(json::string_view(text.data(), text.size()), ec);
  if (ec || !parsed.is_object()) return;
  json::object& message = parsed.as_object();
  std::string session;
  if (const auto* s = message.if_contains("sessionId"); s && s->is_string()) session = s->as_string().c_str();

  if (const auto* id = message.if_contains("id")) {
    ReplyHandler handler;
    {
      std::lock_guard lock(pending_mutex_);
      auto it = pending_.find(id->to_number<std::uint64_t>());
      if (it == pending_.end()) return;
      handler = std::move(it->second);
      pending_.erase(it);
    }
    CommandReply reply;
    if (auto* result = message.if_contains("result"); result && result->is_object()) {
      reply.result = std::move(result->as_object());
    } else if (const auto* error = message.if_contains("error"); error && error->is_object()) {
      const auto* text = error->as_object().if_contains("message");
      reply.error = text && text->is_string() ? std::string(text->as_string()) : json::serialize(*error);
    }
    handler(std::move(reply));
    return;
  }
  if (const auto* method = message.if_contains("method"); method && method->is_string() && on_event_) {
    DevToolsEvent event;
    event.method = method->as_string().c_str();
    if (auto* params = message.if_contains("params"); params && params->is_object()) {
      event.params = std::move(params->as_object());
    }
    event.session_id = std::move(session);
    on_event_(std::move(event));
  }
}

void DevToolsClient::on_closed() {
  std::map<std::uint64_t, ReplyHandler> orphaned;
  {
    std::lock_guard lock(pending_mutex_);
    closed_ = true;
    orphaned.swap(pending_);
  }
  for (auto& [id, handler] : orphaned) handler({{}, std::string(kClosed)});
  if (on_closed_) on_closed_();
}

}  // namespace velomarch::chromium
