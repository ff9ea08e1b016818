#pragma once
// A page's frames and script contexts as its DevTools events report them: each frame's document
// URL, which frame a script context belongs to, the top-level frame's documents (counted from 1
// by their commits) with their main world, and the cursor world of the top-level frame.
//
// Loop thread only, like the page that feeds it.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/json.hpp"

namespace velomarch::chromium {

class FrameTracker {
 public:
  // `main_frame` is the page target's id, which is its main frame's id; `cursor_world` the name of
  // the isolated world whose context cursor_context() reports.
  FrameTracker(std::string main_frame, std::string cursor_world)
      : main_frame_(std::move(main_frame)), cursor_world_(std::move(cursor_world)) {}

  // Told when the top-level frame commits a new document, with its number.
  void on_document_created(std::function<void(std::uint64_t)> handler) { document_handler_ = std::move(handler); }

  // True when the event was one of the frame and context events this tracks.
  bool handle(std::string_view method, const json::object& params);

  // The top-level document's URL, "about:blank" before the first commit.
  const std::string& url() const;
  std::uint64_t document() const { return document_; }
  // The main world of the current top-level document, once it has been created.
  std::optional<std::int64_t> document_context() const { return document_context_; }
  // The top-level frame's cursor world, 0 when there is none (yet).
  std::int64_t cursor_context() const { return cursor_context_; }
  // The document URL of the frame a context belongs to; empty for an unknown context or frame.
  std::string sender_url(std::int64_t context_id) const;

 private:
  std::string main_frame_;
  std::string cursor_world_;
  std::function<void(std::uint64_t)> document_handler_;
  std::uint64_t document_ = 0;
  std::optional<std::int64_t> document_context_;
  std::map<std::string, std::string> frame_urls_;       // frame id -> document URL
  std::map<std::int64_t, std::string> context_frames_;  // execution context id -> frame id
  std::int64_t cursor_context_ = 0;
};

}  // namespace velomarch::chromium
