// A reply route answers its call exactly once: by its reply, or, if it is lost, by the drop text.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "shell/reply_route.hpp"

namespace velomarch::shell {
namespace {

struct Recorder {
  std::vector<CallOutcome> delivered;
  ReplyRoute route() {
    return ReplyRoute::to([this](CallOutcome o) { delivered.push_back(std::move(o)); });
  }
};

std::string failure_text(const CallOutcome& o) {
  return std::string(std::get<CallOutcome::Failure>(o.value).value.as_string());
}

TEST(ReplyRoute, ARepliedRouteIsSpent) {
  Recorder r;
  {
    ReplyRoute route = r.route();
    EXPECT_TRUE(route.pending());
    std::move(route).reply(CallOutcome::ok_json("1"));
    EXPECT_FALSE(route.pending());
  }
  ASSERT_EQ(r.delivered.size(), 1u);
  EXPECT_EQ(std::get<CallOutcome::JsonSuccess>(r.delivered[0].value).json_text, "1");
}

TEST(ReplyRoute, ALostRouteAnswersWithTheDropText) {
  Recorder r;
  { ReplyRoute route = r.route(); }
  ASSERT_EQ(r.delivered.size(), 1u);
  EXPECT_EQ(failure_text(r.delivered[0]), "command handler dropped the call without replying");
}

TEST(ReplyRoute, ADiscardedRouteAnswersNothing) {
  Recorder r;
  {
    ReplyRoute route = r.route();
    std::move(route).discard();
  }
  EXPECT_TRUE(r.delivered.empty());
}

TEST(ReplyRoute, MovingHandsOverTheOneAnswer) {
  Recorder r;
  {
    ReplyRoute first = r.route();
    ReplyRoute second = std::move(first);
    std::optional<ReplyRoute> third;
    third.emplace(std::move(second));
    EXPECT_FALSE(first.pending());
    EXPECT_FALSE(second.pending());
    std::move(*third).fail("no");
  }
  ASSERT_EQ(r.delivered.size(), 1u);
  EXPECT_EQ(failure_text(r.delivered[0]), "no");
}

TEST(ReplyRoute, OverwritingAPendingRouteReportsItsDrop) {
  Recorder a, b;
  {
    ReplyRoute route = a.route();
    route = b.route();
    std::move(route).reply(CallOutcome::ok_json("null"));
  }
  ASSERT_EQ(a.delivered.size(), 1u);
  EXPECT_EQ(failure_text(a.delivered[0]), "command handler dropped the call without replying");
  ASSERT_EQ(b.delivered.size(), 1u);
}

}  // namespace
}  // namespace velomarch::shell
