#include "platform/chromium/frame_tracker.hpp"

#include "platform/chromium/devtools_json.hpp"

namespace velomarch::chromium {

bool FrameTracker::handle(std::string_view m, const json::object& p) {
  if (m == "Runtime.executionContextCreated") {
    const auto& context = object_of(p, "context");
    const auto& aux = object_of(context, "auxData");
    if (const auto* id = context.if_contains("id")) {
      const std::int64_t context_id = id->to_number<std::int64_t>();
      context_frames_[context_id] = text_of(aux, "frameId");
      if (text_of(context, "name") == cursor_world_ && text_of(aux, "frameId") == main_frame_)
        cursor_context_ = context_id;
      const auto* is_default = aux.if_contains("isDefault");
      if (text_of(aux, "frameId") == main_frame_ && is_default && is_default->is_bool() && is_default->get_bool())
        document_context_ = context_id;
    }
  } else if (m == "Runtime.executionContextDestroyed") {
    if (const auto* id = p.if_contains("executionContextId")) {
      context_frames_.erase(id->to_number<std::int64_t>());
      if (cursor_context_ == id->to_number<std::int64_t>()) cursor_context_ = 0;
    }
  } else if (m == "Runtime.executionContextsCleared") {
    context_frames_.clear();
    cursor_context_ = 0;
  } else if (m == "Page.frameNavigated") {
    const auto& frame = object_of(p, "frame");
    frame_urls_[text_of(frame, "id")] = text_of(frame, "url") + text_of(frame, "urlFragment");
    if (text_of(frame, "id") == main_frame_) {
      ++document_;
      document_context_.reset();
      if (document_handler_) document_handler_(document_);
    }
  } else if (m == "Page.navigatedWithinDocument") {
    frame_urls_[text_of(p, "frameId")] = text_of(p, "url");
  } else if (m == "Page.frameDetached") {
    frame_urls_.erase(text_of(p, "frameId"));
  } else {
    return false;
  }
  return true;
}

const std::string& FrameTracker::url() const {
  static const std::string blank = "about:blank";
  auto it = frame_urls_.find(main_frame_);
  return it == frame_urls_.end() ? blank : it->second;
}

std::string FrameTracker::sender_url(std::int64_t context_id) const {
  auto context = context_frames_.find(context_id);
  if (context == context_frames_.end()) return {};
  auto frame = frame_urls_.find(context->second);
  return frame == frame_urls_.end() ? std::string() : frame->second;
}

}  // namespace velomarch::chromium
