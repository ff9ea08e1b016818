/*
 * Implements the answer-once route. A reply moves the sink out before delivering. Assigning over
 * or destroying a route that is still pending delivers the dropped-call failure through
 * report_drop.
 */
#include "wire/reply_route.hpp"

#include <cassert>
#include <cstdio>

namespace velomarch::wire {
namespace {
// Adapts a plain callable to ReplySink so that ReplyRoute::to can wrap a lambda.
class FunctionSink final : public ReplySink {
 public:
  explicit FunctionSink(UniqueFunction<void(CallOutcome)> fn) : fn_(std::move(fn)) {}
  void deliver(CallOutcome outcome) override { fn_(std::move(outcome)); }

 private:
  UniqueFunction<void(CallOutcome)> fn_;
};
}  // namespace

ReplyRoute ReplyRoute::to(UniqueFunction<void(CallOutcome)> deliver) {
  return ReplyRoute(std::make_unique<FunctionSink>(std::move(deliver)));
}

ReplyRoute& ReplyRoute::operator=(ReplyRoute&& other) noexcept {
  if (this != &other) {
    // The call held by this route is answered before the route is overwritten, so assignment never
    // loses a pending call.
    report_drop();
    sink_ = std::move(other.sink_);
  }
  return *this;
}

ReplyRoute::~ReplyRoute() { report_drop(); }

void ReplyRoute::reply(CallOutcome outcome) && {
  assert(sink_ && "a reply route answers once");
  if (!sink_) return;
  // Moving the sink out first leaves the route spent even if deliver throws or replies again.
  auto sink = std::move(sink_);
  sink->deliver(std::move(outcome));
}

void ReplyRoute::report_drop() noexcept {
  if (!sink_) return;
  auto sink = std::move(sink_);
  std::fputs("velomarch: a command handler dropped a call without replying\n", stderr);
  try {
    sink->deliver(CallOutcome::fail(kDroppedCallText));
  } catch (...) {
    // Nothing more can be done for this call; the process goes on.
  }
}

}  // namespace velomarch::wire
