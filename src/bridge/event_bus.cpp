#include "bridge/event_bus.hpp"

#include <algorithm>

#include "bridge/close_request.hpp"
#include "bridge/event_name.hpp"
#include "bridge/reply_script.hpp"

namespace velomarch::bridge {

std::string event_delivery_script(std::string_view event, std::string_view payload_json,
                                  const std::vector<EventId>& ids) {
  std::string out =
      "(function () { const fn = window['__internal_unstable_listeners_function_id__']; fn && fn({event: '";
  out += event;
  out += "', payload: ";
  out += script_value(payload_json);
  out += "}, [";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(ids[i]);
  }
  out += "]) })()";
  return out;
}

void EventBus::record(std::string_view webview_label, std::string_view window_label, std::string event, EventId id,
                      ListenerTarget target, shell::DocumentNumber document) {
  std::lock_guard lock(mutex_);
  auto it = records_.find(webview_label);
  if (it == records_.end()) it = records_.emplace(std::string(webview_label), WebviewListeners{}).first;
  WebviewListeners& webview = it->second;
  // The listen's reply may come after the page has moved on; its listener went with its document.
  if (document < webview.document) return;
  if (document > webview.document) {
    webview.by_event.clear();
    webview.document = document;
  }
  webview.window_label = std::string(window_label);
  webview.by_event[std::move(event)].push_back({id, std::move(target)});
}

void EventBus::document_created(std::string_view webview_label, std::string_view window_label,
                                shell::DocumentNumber document) {
  std::lock_guard lock(mutex_);
  auto it = records_.find(webview_label);
  if (it == records_.end()) it = records_.emplace(std::string(webview_label), WebviewListeners{}).first;
  if (document < it->second.document) return;
  it->second.window_label = std::string(window_label);
  it->second.document = document;
  it->second.by_event.clear();
  if (auto pending = pending_close_.find(window_label); pending != pending_close_.end()) pending_close_.erase(pending);
}

void EventBus::remove(std::string_view webview_label, std::string_view event, EventId id) {
  std::lock_guard lock(mutex_);
  auto webview = records_.find(webview_label);
  if (webview == records_.end()) return;
  auto listeners = webview->second.by_event.find(event);
  if (listeners == webview->second.by_event.end()) return;
  std::erase_if(listeners->second, [&](const Listener& l) { return l.id == id; });
  if (listeners->second.empty()) webview->second.by_event.erase(listeners);
}

void EventBus::forget_webview(std::string_view webview_label) {
  std::lock_guard lock(mutex_);
  if (auto it = records_.find(webview_label); it != records_.end()) records_.erase(it);
}

bool EventBus::take_pending_close(std::string_view window_label) {
  std::lock_guard lock(mutex_);
  auto it = pending_close_.find(window_label);
  if (it == pending_close_.end()) return false;
  pending_close_.erase(it);
  return true;
}

Status EventBus::emit(std::string_view event, const json::value& payload) {
  return emit_to(ListenerTarget::any(), event, payload);
}

Status EventBus::emit_to(const ListenerTarget& target, std::string_view event, const json::value& payload) {
  if (auto s = check_native_event_name(event); !s) return s;
  deliver(target, event, json::serialize(payload));
  return {};
}

Status EventBus::emit_to(const std::vector<ListenerTarget>& targets, std::string_view event,
                         const json::value& payload) {
  if (auto s = check_native_event_name(event); !s) return s;
  deliver(targets, event, json::serialize(payload));
  return {};
}

void EventBus::deliver(const ListenerTarget& target, std::string_view event, std::string_view payload_json) {
  deliver(std::vector<ListenerTarget>{target}, event, payload_json);
}

void EventBus::deliver(const std::vector<ListenerTarget>& targets, std::string_view event,
                       std::string_view payload_json) {
  std::lock_guard lock(mutex_);
  for (const auto& [webview_label, webview_records] : records_) {
    auto listeners = webview_records.by_event.find(event);
    if (listeners == webview_records.by_event.end()) continue;
    std::vector<EventId> ids;
    for (const Listener& l : listeners->second)
      if (std::any_of(targets.begin(), targets.end(), [&](const ListenerTarget& t) { return reaches(t, l.target); }))
        ids.push_back(l.id);
    if (ids.empty()) continue;
    if (auto webview = webviews_.find(webview_label))
      webview->evaluate_script_in(webview_records.document,
                                  [script = event_delivery_script(event, payload_json, ids)] { return script; });
  }
}

bool EventBus::prevents_close(std::string_view window_label) const {
  const ListenerTarget window = ListenerTarget::window(std::string(window_label));
  std::lock_guard lock(mutex_);
  for (const auto& [webview_label, webview_records] : records_) {
    if (webview_records.window_label != window_label) continue;
    auto listeners = webview_records.by_event.find(kCloseRequestedEvent);
    if (listeners == webview_records.by_event.end()) continue;
    if (std::any_of(listeners->second.begin(), listeners->second.end(),
                    [&](const Listener& l) { return reaches(window, l.target); }))
      return true;
  }
  return false;
}

void EventBus::set_close_enforcement(CloseScheduler schedule, WindowCloser close_window) {
  schedule_close_ = std::move(schedule);
  close_window_ = std::move(close_window);
}

shell::CloseDecision EventBus::on_close_requested(std::string_view window_label) {
  bool asked_again = false;
  {
    std::lock_guard lock(mutex_);
    if (auto it = pending_close_.find(window_label); it != pending_close_.end() && !it->second.prevented) {
      pending_close_.erase(it);
      asked_again = true;
    }
  }
  const bool keep_open = !asked_again && prevents_close(window_label);
  std::uint64_t request = 0;
  if (keep_open) {
    std::lock_guard lock(mutex_);
    request = ++close_requests_;
    pending_close_.insert_or_assign(std::string(window_label), PendingClose{request, false});
  }
  deliver(ListenerTarget::window(std::string(window_label)), kCloseRequestedEvent, "null");
  if (keep_open && schedule_close_)
    schedule_close_(kCloseAnswerTimeout, [bus = weak_from_this(), label = std::string(window_label), request] {
      if (auto b = bus.lock()) b->close_unanswered(label, request);
    });
  return keep_open ? shell::CloseDecision::KeepOpen : shell::CloseDecision::Close;
}

bool EventBus::prevent_pending_close(std::string_view window_label) {
  std::lock_guard lock(mutex_);
  auto it = pending_close_.find(window_label);
  if (it == pending_close_.end()) return false;
  it->second.prevented = true;
  return true;
}

bool EventBus::awaits_close_answer(std::string_view window_label) const {
  std::lock_guard lock(mutex_);
  auto it = pending_close_.find(window_label);
  return it != pending_close_.end() && !it->second.prevented;
}

void EventBus::close_unanswered(const std::string& window_label, std::uint64_t request) {
  {
    std::lock_guard lock(mutex_);
    auto it = pending_close_.find(window_label);
    if (it == pending_close_.end() || it->second.request != request || it->second.prevented) return;
    pending_close_.erase(it);
  }
  if (close_window_) close_window_(window_label);
}

}  // namespace velomarch::bridge
