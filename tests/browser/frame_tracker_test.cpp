// A page's frames and script contexts from sequences of DevTools events, without a browser: which
// document a context belongs to decides the sender a page message is reported with.
#include "platform/chromium/frame_tracker.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velomarch::chromium {
namespace {

// The frame id the tracker treats as the top-level frame, and the world name that marks its cursor
// context.
constexpr char kMain[] = "MAIN";
constexpr char kWorld[] = "cursor-world";

// A DevTools event as its method name and its params as JSON text. The text is parsed only when
// fed.
struct Event {
  const char* method;
  const char* params;
};

// Pairs a tracker with the document numbers it reports through on_document_created, in the order
// they arrive.
struct Tracked {
  FrameTracker tracker{kMain, kWorld};
  std::vector<std::uint64_t> documents;
  Tracked() {
    tracker.on_document_created([this](std::uint64_t d) { documents.push_back(d); });
  }
  // Every fed event must be claimed: handle has to return true, or the failure names the method
  // and params.
  void feed(const std::vector<Event>& events) {
    for (const Event& e : events)
      EXPECT_TRUE(tracker.handle(e.method, json::parse(e.params).as_object())) << e.method << " " << e.params;
  }
};

const Event kMainCommit{"Page.frameNavigated",
                        R"({"frame":{"id":"MAIN","url":"https://app.test/","urlFragment":"#a"}})"};
const Event kFrameCommit{"Page.frameNavigated", R"({"frame":{"id":"F1","url":"https://other.test/f"}})"};
const Event kMainWorld{"Runtime.executionContextCreated",
                       R"({"context":{"id":1,"name":"","auxData":{"frameId":"MAIN","isDefault":true}}})"};
const Event kCursorWorld{
    "Runtime.executionContextCreated",
    R"({"context":{"id":2,"name":"cursor-world","auxData":{"frameId":"MAIN","isDefault":false}}})"};
const Event kFrameWorld{"Runtime.executionContextCreated",
                        R"({"context":{"id":3,"name":"","auxData":{"frameId":"F1","isDefault":true}}})"};

// With no events at all, there is no document (0), no main world, cursor context 0 for none, and
// an unknown context gives an empty sender.
TEST(FrameTracker, BeforeAnyCommitThePageIsBlank) {
  Tracked t;
  EXPECT_EQ(t.tracker.url(), "about:blank");
  EXPECT_EQ(t.tracker.document(), 0u);
  EXPECT_EQ(t.tracker.document_context(), std::nullopt);
  EXPECT_EQ(t.tracker.cursor_context(), 0);
  EXPECT_EQ(t.tracker.sender_url(1), "");
}

// Committing the main frame starts document 1. Each context reports the URL of its own frame: 1
// gives MAIN's URL, 3 gives F1's, and the unknown 99 gives "".
TEST(FrameTracker, ContextsReportTheDocumentOfTheirOwnFrame) {
  Tracked t;
  t.feed({kMainCommit, kFrameCommit, kMainWorld, kCursorWorld, kFrameWorld});
  EXPECT_EQ(t.tracker.url(), "https://app.test/#a");
  EXPECT_EQ(t.documents, (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(t.tracker.document_context(), 1);
  EXPECT_EQ(t.tracker.cursor_context(), 2);
  EXPECT_EQ(t.tracker.sender_url(1), "https://app.test/#a");
  EXPECT_EQ(t.tracker.sender_url(3), "https://other.test/f");
  EXPECT_EQ(t.tracker.sender_url(99), "");
}

// A name match alone is not enough: the cursor world must belong to the main frame. A context in
// F1 also never becomes the document context.
TEST(FrameTracker, AWorldOfTheCursorsNameInAnotherFrameIsNotTheCursorWorld) {
  Tracked t;
  t.feed({kMainCommit,
          {"Runtime.executionContextCreated",
           R"({"context":{"id":5,"name":"cursor-world","auxData":{"frameId":"F1"}}})"}});
  EXPECT_EQ(t.tracker.cursor_context(), 0);
  EXPECT_EQ(t.tracker.document_context(), std::nullopt);
}

// Each step's events, then what the tracker reports: the top-level URL, the documents counted, the
// main world, the cursor world and the senders of contexts 1 (main) and 3 (frame).
struct Step {
  const char* name;
  std::vector<Event> events;
  const char* url;
  std::uint64_t document;
  // nullopt means no main world is known for the current document.
  std::optional<std::int64_t> document_context;
  std::int64_t cursor_context;
  const char* main_sender;
  const char* frame_sender;
};

// All steps share one tracker, so each step starts from the last one's state. A same-document
// navigation changes the URL but not the document count. A new main-frame commit starts document 2
// and drops the main world until new contexts arrive. Reused ids 1 and 2 then attach to the new
// document. After contexts are cleared, the cursor context and the senders are emptied, while
// document_context stays 1.
TEST(FrameTracker, LaterEventsMoveDocumentsAndForgetContexts) {
  const std::vector<Step> steps = {
      {"set up",
       {kMainCommit, kFrameCommit, kMainWorld, kCursorWorld, kFrameWorld},
       "https://app.test/#a",
       1,
       1,
       2,
       "https://app.test/#a",
       "https://other.test/f"},
      {"same-document navigation",
       {{"Page.navigatedWithinDocument", R"({"frameId":"MAIN","url":"https://app.test/#b"})"}},
       "https://app.test/#b",
       1,
       1,
       2,
       "https://app.test/#b",
       "https://other.test/f"},
      {"frame detached",
       {{"Page.frameDetached", R"({"frameId":"F1"})"}},
       "https://app.test/#b",
       1,
       1,
       2,
       "https://app.test/#b",
       ""},
      {"cursor world destroyed",
       {{"Runtime.executionContextDestroyed", R"({"executionContextId":2})"}},
       "https://app.test/#b",
       1,
       1,
       0,
       "https://app.test/#b",
       ""},
      {"main world destroyed",
       {{"Runtime.executionContextDestroyed", R"({"executionContextId":1})"}},
       "https://app.test/#b",
       1,
       1,
       0,
       "",
       ""},
      {"next document",
       {{"Page.frameNavigated", R"({"frame":{"id":"MAIN","url":"https://app.test/next"}})"}},
       "https://app.test/next",
       2,
       std::nullopt,
       0,
       "",
       ""},
      {"its worlds", {kMainWorld, kCursorWorld}, "https://app.test/next", 2, 1, 2, "https://app.test/next", ""},
      {"contexts cleared", {{"Runtime.executionContextsCleared", "{}"}}, "https://app.test/next", 2, 1, 0, "", ""},
  };
  Tracked t;
  for (const Step& s : steps) {
    t.feed(s.events);
    EXPECT_EQ(t.tracker.url(), s.url) << s.name;
    EXPECT_EQ(t.tracker.document(), s.document) << s.name;
    EXPECT_EQ(t.tracker.document_context(), s.document_context) << s.name;
    EXPECT_EQ(t.tracker.cursor_context(), s.cursor_context) << s.name;
    EXPECT_EQ(t.tracker.sender_url(1), s.main_sender) << s.name;
    EXPECT_EQ(t.tracker.sender_url(3), s.frame_sender) << s.name;
  }
  // Only the two cross-document commits of MAIN produced documents; the in-document navigation
  // added none.
  EXPECT_EQ(t.documents, (std::vector<std::uint64_t>{1, 2}));
}

// Events outside the tracker's set, including an empty method name, are refused with false, even
// when given an empty params object.
TEST(FrameTracker, OtherEventsAreNotItsOwn) {
  Tracked t;
  for (const char* method : {"Page.loadEventFired", "Runtime.bindingCalled", "Fetch.requestPaused", ""})
    EXPECT_FALSE(t.tracker.handle(method, json::object{})) << method;
}

}  // namespace
}  // namespace velomarch::chromium
