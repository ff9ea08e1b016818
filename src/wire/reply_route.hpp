#pragma once
// The one way back to the page for one call. A route is move-only and spent by its first reply,
// so a call cannot be answered twice; a route destroyed while still pending answers the call with
// kDroppedCallText (and says so on stderr), so a handler that loses a call cannot leave the
// page's promise hanging. Only discard() ends a route silently: the wrong-invoke-key path.
#include <memory>
#include <string_view>

#include "core/thread_affinity.hpp"
#include "core/unique_function.hpp"
#include "wire/page_call.hpp"

namespace velomarch::wire {

inline constexpr std::string_view kDroppedCallText = "command handler dropped the call without replying";

// Where a reply goes: a custom-scheme response or an evaluated script. Delivered once, from the
// thread that replies.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  VELOMARCH_ANY_THREAD virtual void deliver(CallOutcome outcome) = 0;
};

class ReplyRoute {
 public:
  ReplyRoute() = default;
  explicit ReplyRoute(std::unique_ptr<ReplySink> sink) : sink_(std::move(sink)) {}
  static ReplyRoute to(UniqueFunction<void(CallOutcome)> deliver);

  ReplyRoute(ReplyRoute&& other) noexcept = default;
  ReplyRoute& operator=(ReplyRoute&& other) noexcept;
  ~ReplyRoute();

  VELOMARCH_ANY_THREAD void reply(CallOutcome outcome) &&;
  VELOMARCH_ANY_THREAD void fail(std::string_view message) && { std::move(*this).reply(CallOutcome::fail(message)); }
  VELOMARCH_ANY_THREAD void discard() && { sink_.reset(); }

  bool pending() const { return sink_ != nullptr; }

 private:
  void report_drop() noexcept;
  std::unique_ptr<ReplySink> sink_;
};

}  // namespace velomarch::wire
