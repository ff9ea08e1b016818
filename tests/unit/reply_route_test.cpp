// A reply route answers its call exactly once: by its reply, or, if it is lost, by the drop text.
#include "wire/reply_route.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace velomarch::shell {
namespace {

struct Recorder {
  std::vector<wire::CallOutcome> delivered;
  wire::ReplyRoute route() {
    return wire::ReplyRoute::to([this](wire::CallOutcome o) { delivered.push_back(std::move(o)); });
  }
};

std::string failure_text(const wire::CallOutcome& o) {
  return std::string(std::get<wire::CallOutcome::Failure>(o.value).value.as_string());
}

TEST(ReplyRoute, ARepliedRouteIsSpent) {
  Recorder r;
  {
    wire::ReplyRoute route = r.route();
    EXPECT_TRUE(route.pending());
    std::move(route).reply(wire::CallOutcome::ok_json("1"));
    EXPECT_FALSE(route.pending());
  }
  ASSERT_EQ(r.delivered.size(), 1u);
  EXPECT_EQ(std::get<wire::CallOutcome::JsonSuccess>(r.delivered[0].value).json_text, "1");
}

TEST(ReplyRoute, ALostRouteAnswersWithTheDropText) {
  Recorder r;
  { wire::ReplyRoute route = r.route(); }
  ASSERT_EQ(r.delivered.size(), 1u);
  EXPECT_EQ(failure_text(r.delivered[0]), "command handler dropped the call without replying");
}

TEST(ReplyRoute, ADiscardedRouteAnswersNothing) {
  Recorder r;
  {
    wire::ReplyRoute route = r.route();
    std::move(route).discard();
  }
  EXPECT_TRUE(r.delivered.empty());
}

TEST(ReplyRoute, MovingHandsOverTheOneAnswer) {
  Recorder r;
  {
    wire::ReplyRoute first = r.route();
    wire::ReplyRoute second = std::move(first);
    std::optional<wire::ReplyRoute> third;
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
    wire::ReplyRoute route = a.route();
    route = b.route();
    std::move(route).reply(wire::CallOutcome::ok_json("null"));
  }
  ASSERT_EQ(a.delivered.size(), 1u);
  EXPECT_EQ(failure_text(a.delivered[0]), "command handler dropped the call without replying");
  ASSERT_EQ(b.delivered.size(), 1u);
}

}  // namespace
}  // namespace velomarch::shell
