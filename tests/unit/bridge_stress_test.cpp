// Many calls answered from worker threads while the same workers send on channels and emit:
// every call gets exactly one reply, every channel message index and every data id is unique.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "bridge/app_command_handler.hpp"
#include "bridge/bridge.hpp"
#include "bridge/channel.hpp"
#include "bridge/event_bus.hpp"
#include "bridge/webview_setup.hpp"
#include "bridge_fakes.hpp"
#include "config/application_context.hpp"
#include "modules/build_application.hpp"

namespace velomarch::bridge {
namespace {
using testing::FakeWebview;

// Each of the two transports, the ipc custom scheme and posted messages, gets this many "work"
// calls, so there are 300 calls and 300 channels in all.
constexpr int kCallsPerTransport = 150;
constexpr int kSendsPerTask = 3;  // two tasks share each call's channel
// Channel ids start above every reply callback id the test uses (scheme 0 to 299, messages 10000
// to 10299), so the script scan can tell reply scripts from channel scripts by comparing with this
// value; scheme channels get 100000 to 100149 and message channels 101000 to 101149.
constexpr wire::CallbackId kFirstChannel = 100000;

// The fields are filled only after the application is built, because the handler must be given to
// the builder first; the handler holds the same shared pointer and reads the fields only when a
// call arrives.
struct Harness {
  shell::Application* app = nullptr;
  std::shared_ptr<Bridge> bridge;
  std::shared_ptr<EventBus> bus;
};

// "work": two tasks on the runtime share the call's channel; each sends small and large messages
// and emits; the last one to finish replies.
shell::CommandHandler work_handler(std::shared_ptr<Harness> h) {
  return [h](shell::Invocation&& call) {
    // Returning false leaves any other command to someone else; returning true means this handler
    // owns the reply.
    if (call.command != "work") return false;
    auto id = extract_arg<wire::CallbackId>(call.call.body, call.command, "channel", ChannelArg{});
    if (!id) {
      std::move(call.reply).fail(id.error());
      return true;
    }
    auto channel = h->bridge->open_channel(*id, call.webview);
    // The invocation moves into a shared pointer so both tasks can reach its reply, which only the
    // task that finishes last consumes.
    auto shared_call = std::make_shared<shell::Invocation>(std::move(call));
    auto remaining = std::make_shared<std::atomic<int>>(2);
    for (int task = 0; task < 2; ++task) {
      // The tasks hold copies of the channel pointer, which keeps the channel alive while they
      // send; a destroyed channel sends its end envelope, and the checks below expect it at index
      // 6, after all sends.
      h->app->tasks().spawn([h, channel, shared_call, remaining, task] {
        for (int i = 0; i < kSendsPerTask; ++i) {
          // (i + task) % 2 alternates the kinds: task 0 sends bytes, JSON, bytes and task 1 sends
          // JSON, bytes, JSON. Each channel so gets three 2000-byte bodies, above the 1,024-byte
          // inline limit and therefore parked, and three small JSON texts sent inline.
          if ((i + task) % 2)
            channel->send_json(std::to_string(i));
          else
            channel->send_bytes(wire::RawBytes(2000, static_cast<std::uint8_t>(i)));
          (void)h->bus->emit("tick", json::value(i));
        }
        // fetch_sub returns the value before subtracting, so only the task that sees 1 is the
        // second to finish and replies.
        if (remaining->fetch_sub(1) == 1) std::move(shared_call->reply).reply(wire::CallOutcome::ok_json("\"done\""));
      });
    }
    return true;
  };
}

// Finds the marker at or after `from` and reads the decimal number right behind it; stoull stops
// at the first non-digit, so "runCallback(100003, { ..." gives 100003.
std::uint64_t number_after(const std::string& text, std::string_view marker, std::size_t from = 0) {
  const std::size_t at = text.find(marker, from);
  EXPECT_NE(at, std::string::npos) << marker << " in " << text.substr(0, 300);
  return std::stoull(text.substr(at + marker.size()));
}

TEST(BridgeStress, EveryCallIsAnsweredOnceAndEveryIndexAndDataIdIsUnique) {
  auto h = std::make_shared<Harness>();
  shell::ApplicationBuilder builder;
  builder.set_command_handler(work_handler(h));
  testing::FakeLoop loop;
  auto built = modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop,
                                          {.worker_threads = 4});
  ASSERT_TRUE(built.ok()) << built.error();
  auto app = std::move(built).value();
  h->app = app.get();
  h->bridge = app->services().bridge;
  h->bus = app->services().events;
  auto webview = std::make_shared<FakeWebview>();
  prepare_webview(*app, app->services(), webview);
  // With one "tick" listener recorded, every emit, from workers and from this thread, evaluates a
  // delivery script in the webview, which the final count checks.
  h->bus->record("main", "main", "tick", h->bus->next_event_id(), ListenerTarget::any());

  // The scheme responder may run on worker threads, so the answers map is touched only under this
  // mutex.
  std::mutex answers_mutex;
  std::map<wire::CallbackId, std::vector<std::string>> scheme_answers;
  const Url page = *Url::parse("https://app.velomarch.com/");
  for (int i = 0; i < kCallsPerTransport; ++i) {
    const wire::CallbackId callback = 2 * i, error = 2 * i + 1;
    const std::string body = R"({"channel":"__CHANNEL__:)" + std::to_string(kFirstChannel + i) + "\"}";
    shell::SchemeRequest r{"POST", "http://ipc.localhost/work", {}, wire::RawBytes(body.begin(), body.end())};
    r.headers = {{"Content-Type", "application/json"},
                 {"Shell-Invoke-Key", app->invoke_key()},
                 {"Origin", "https://app.velomarch.com"},
                 {"Shell-Callback", std::to_string(callback)},
                 {"Shell-Error", std::to_string(error)}};
    // Answers are collected per callback as a list, so a second reply to one call shows up as a
    // second entry instead of overwriting the first.
    webview->schemes.at("ipc")(std::move(r), [&, callback](shell::SchemeResponse response) {
      std::lock_guard lock(answers_mutex);
      scheme_answers[callback].emplace_back(response.body.begin(), response.body.end());
    });

    // Message ids start at 10000 so they never meet the scheme ids, and their channels are offset
    // by 1000 to stay apart from the scheme channels.
    const wire::CallbackId message_callback = 10000 + 2 * i;
    json::object m{{"cmd", "work"},
                   {"callback", message_callback},
                   {"error", message_callback + 1},
                   {"options", json::object{}},
                   {"payload", json::object{{"channel", "__CHANNEL__:" + std::to_string(kFirstChannel + 1000 + i)}}},
                   {"__SHELL_INVOKE_KEY__", app->invoke_key()}};
    webview->post_message(json::serialize(m), page);
    // Emits from this thread too, while the workers run.
    (void)h->bus->emit("tick", json::value("main"));
  }
  // Waits for every spawned task, so all replies, sends and worker emits have happened before the
  // checks.
  app->tasks().join();

  ASSERT_EQ(scheme_answers.size(), static_cast<std::size_t>(kCallsPerTransport));
  for (const auto& [callback, answers] : scheme_answers)
    EXPECT_EQ(answers, std::vector<std::string>{"\"done\""}) << callback;

  std::map<wire::CallbackId, int> message_replies;
  std::map<wire::CallbackId, std::multiset<std::uint64_t>> channel_indexes;
  std::map<wire::CallbackId, std::vector<std::uint64_t>> channel_ends;
  std::set<std::uint64_t> data_ids;
  int deliveries = 0, fetches = 0;
  // Each evaluated script has one of three shapes: an event delivery wrapped in a function, a
  // fetch of parked channel data starting with invoke, or a plain runCallback.
  for (const std::string& script : webview->evaluated()) {
    if (script.starts_with("(function () {")) {
      ++deliveries;
      continue;
    }
    const bool fetch = script.starts_with("window.__SHELL_INTERNALS__.invoke(");
    // The later search for "index: " starts here; in a fetch script this runCallback sits inside
    // the then clause.
    const std::size_t run = script.find("runCallback(");
    const auto id = static_cast<wire::CallbackId>(number_after(script, "runCallback("));
    // Only posted messages answer by script, so ids below kFirstChannel must be the 150 message
    // replies, each carrying "done".
    if (id < kFirstChannel) {
      EXPECT_EQ(script, "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(id) + ", \"done\")");
      ++message_replies[id];
      continue;
    }
    if (fetch) {
      ++fetches;
      // insert reports false on a repeat, so a data id handed to two fetch scripts fails here.
      EXPECT_TRUE(data_ids.insert(number_after(script, "'Shell-Channel-Id': '")).second) << script;
    }
    const std::uint64_t index = number_after(script, "index: ", run);
    if (script.find("{ end: true") != std::string::npos)
      channel_ends[id].push_back(index);
    else
      channel_indexes[id].insert(index);
  }

  EXPECT_EQ(message_replies.size(), static_cast<std::size_t>(kCallsPerTransport));
  for (const auto& [id, count] : message_replies) EXPECT_EQ(count, 1) << id;
  // Two tasks times three sends give six messages per channel; however the tasks interleave, the
  // indexes must be 0 to 5 with no gap or repeat.
  const std::multiset<std::uint64_t> all_indexes{0, 1, 2, 3, 4, 5};
  EXPECT_EQ(channel_indexes.size(), static_cast<std::size_t>(2 * kCallsPerTransport));
  for (const auto& [id, indexes] : channel_indexes) EXPECT_EQ(indexes, all_indexes) << id;
  // The end envelope carries the message count, 2 × 3 = 6, and each channel must end exactly once.
  for (const auto& [id, ends] : channel_ends) EXPECT_EQ(ends, std::vector<std::uint64_t>{2 * kSendsPerTask}) << id;
  EXPECT_EQ(channel_ends.size(), static_cast<std::size_t>(2 * kCallsPerTransport));
  // Three parked bodies per channel over 300 channels give 900 fetch scripts.
  EXPECT_EQ(fetches, 2 * kCallsPerTransport * kSendsPerTask);
  // Nothing fetches during the test, so every parked body is still queued, one per fetch script.
  EXPECT_EQ(h->bridge->channel_data().size(), static_cast<std::size_t>(fetches));
  // Two tasks per call emit three times each, 300 × 2 × 3 = 1800, plus 150 emits from the test
  // thread, which makes 1950 delivery scripts.
  EXPECT_EQ(deliveries, 2 * kCallsPerTransport * 2 * kSendsPerTask + kCallsPerTransport);
}

TEST(BridgeStress, TheQueueHandsEachBodyOutOnceUnderContention) {
  ChannelDataQueue queue;
  // Four threads storing 500 bodies each should produce data ids 0 to 1999 between them.
  constexpr int kThreads = 4, kEach = 500;
  std::mutex mutex;
  std::multiset<DataId> stored, taken;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      std::vector<DataId> mine;
      for (int i = 0; i < kEach; ++i) mine.push_back(queue.store({ChannelBody::Json{"1"}}));
      std::vector<DataId> got;
      // Every thread tries every id it can see; each body still goes out once.
      for (DataId id = 0; id < kThreads * kEach; ++id)
        if (queue.take(id)) got.push_back(id);
      // Each thread merges its ids once, after its loops, so the shared sets are never written at
      // the same time.
      std::lock_guard lock(mutex);
      stored.insert(mine.begin(), mine.end());
      taken.insert(got.begin(), got.end());
    });
  }
  for (auto& t : threads) t.join();
  // An id stored after every other thread had already passed it is still queued, so leftovers are
  // taken here; each id must have been stored once and taken once in all.
  for (DataId id = 0; id < kThreads * kEach; ++id) {
    EXPECT_EQ(stored.count(id), 1u) << id;
    if (queue.take(id)) taken.insert(id);
    EXPECT_EQ(taken.count(id), 1u) << id;
  }
}

}  // namespace
}  // namespace velomarch::bridge
