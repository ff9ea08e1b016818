// Sending on channels: inline below 8,192 JSON bytes and 1,024 raw bytes, parked for a fetch above,
// in the message form with { message, index } and the end envelope, in the callback form as is.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bridge/channel.hpp"
#include "bridge/channel_extension.hpp"
#include "bridge_fakes.hpp"
#include "case_name.hpp"

namespace velomarch::bridge {
namespace {

// This prefix is shared by every inline and parked script the channel tests expect.
const std::string kRun = "window.__SHELL_INTERNALS__.runCallback(";

// Builds the expected script for parked data. It invokes the channel fetch command with the data
// id in the 'Shell-Channel-Id' header, then passes the response to the callback, wrapped as {
// message, index } when an index is given and bare otherwise.
std::string fetch(wire::CallbackId id, DataId data, std::optional<std::uint64_t> index) {
  return "window.__SHELL_INTERNALS__.invoke('plugin:__SHELL_CHANNEL__|fetch', null, { headers: { 'Shell-Channel-Id': "
         "'" +
         std::to_string(data) + "' } }).then((response) => " + kRun + std::to_string(id) + ", " +
         (index ? "{ message: response, index: " + std::to_string(*index) + " }" : std::string("response")) +
         ")).catch(console.error)";
}

// The size counts the two quotes, so json_of_size(8192) is 8,190 letters in quotes, exactly 8,192
// JSON bytes; size must be at least 2.
std::string json_of_size(std::size_t size) { return '"' + std::string(size - 2, 'j') + '"'; }
ChannelBody json_body(std::size_t size) { return {ChannelBody::Json{json_of_size(size)}}; }
// Filling with the value 1 lets ones(n) spell the array literal of the inline form; ones(3) is
// "[1,1,1]".
ChannelBody bytes_body(std::size_t size) { return {wire::RawBytes(size, 1)}; }
std::string ones(std::size_t n) {
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) out += i ? ",1" : "1";
  return out + "]";
}

struct ChannelThresholdCase {
  std::string name;
  ChannelBody body;
  std::optional<std::uint64_t> index;  // message form when set
  std::string expected;
  // Whether the body should end up in the queue rather than inline.
  bool parked;
};

class ChannelThreshold : public ::testing::TestWithParam<ChannelThresholdCase> {};

TEST_P(ChannelThreshold, InlineOrParked) {
  ChannelDataQueue queue;
  // The callback id is 5 and the queue is fresh, so any parked body gets data id 0, as the
  // expected fetch scripts assume.
  EXPECT_EQ(channel_script(5, GetParam().body, GetParam().index, queue), GetParam().expected);
  EXPECT_EQ(queue.size(), GetParam().parked ? 1u : 0u);
}

// Each limit is tested one byte below it (inline) and at it (parked) in both forms: JSON at 8,191
// and 8,192, raw bytes at 1,023 and 1,024. Empty bytes still go inline as an empty array.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelThreshold,
    ::testing::Values(
        ChannelThresholdCase{"Json8191MessageInline", json_body(8191), 3,
                             kRun + "5, { message: " + json_of_size(8191) + ", index: 3 })", false},
        ChannelThresholdCase{"Json8192MessageParked", json_body(8192), 3, fetch(5, 0, 3), true},
        ChannelThresholdCase{"Json8191CallbackInline", json_body(8191), std::nullopt,
                             kRun + "5, " + json_of_size(8191) + ")", false},
        ChannelThresholdCase{"Json8192CallbackParked", json_body(8192), std::nullopt, fetch(5, 0, std::nullopt), true},
        ChannelThresholdCase{"JsonNeverWrapped", json_body(8191), std::nullopt, kRun + "5, " + json_of_size(8191) + ")",
                             false},
        ChannelThresholdCase{"Bytes1023MessageInline", bytes_body(1023), 0,
                             kRun + "5, { message: new Uint8Array(" + ones(1023) + ").buffer, index: 0 })", false},
        ChannelThresholdCase{"Bytes1024MessageParked", bytes_body(1024), 0, fetch(5, 0, 0), true},
        ChannelThresholdCase{"Bytes1023CallbackInline", bytes_body(1023), std::nullopt,
                             kRun + "5, new Uint8Array(" + ones(1023) + ").buffer)", false},
        ChannelThresholdCase{"Bytes1024CallbackParked", bytes_body(1024), std::nullopt, fetch(5, 0, std::nullopt),
                             true},
        ChannelThresholdCase{"EmptyBytes", bytes_body(0), 0,
                             kRun + "5, { message: new Uint8Array([]).buffer, index: 0 })", false}),
    [](const auto& info) { return info.param.name; });

// The three sends get indexes 0, 1 and 2, and the 9000-byte JSON is parked as data id 0 while
// keeping index 2. Leaving the block destroys the channel, which sends the end envelope with index
// 3, the number of messages.
TEST(Channel, IndexesCountUpAndTheEndEnvelopeCountsTheMessages) {
  auto webview = std::make_shared<testing::FakeWebview>();
  auto queue = std::make_shared<ChannelDataQueue>();
  {
    auto channel = std::make_shared<Channel>(7, webview, queue);
    channel->send_json("1");
    channel->send_bytes({9});
    channel->send_json(json_of_size(9000));
  }
  EXPECT_EQ(webview->evaluated(),
            (std::vector<std::string>{kRun + "7, { message: 1, index: 0 })",
                                      kRun + "7, { message: new Uint8Array([9]).buffer, index: 1 })", fetch(7, 0, 2),
                                      kRun + "7, { end: true, index: 3 })"}));
}

// Even a channel that sent nothing sends an end envelope with index 0 when it is destroyed at the
// end of its block.
TEST(Channel, AnUnusedChannelStillEnds) {
  auto webview = std::make_shared<testing::FakeWebview>();
  { Channel channel(7, webview, std::make_shared<ChannelDataQueue>()); }
  EXPECT_EQ(webview->evaluated(), std::vector<std::string>{kRun + "7, { end: true, index: 0 })"});
}

TEST(Channel, NothingIsParkedForAPageThatIsGone) {
  auto queue = std::make_shared<ChannelDataQueue>();
  // The only owning pointer is a temporary destroyed at the end of this statement, so the weak
  // pointer has already expired when the channel is made.
  std::weak_ptr<shell::Webview> gone = std::make_shared<testing::FakeWebview>();
  Channel channel(7, gone, queue);
  channel.send_json(json_of_size(9000));
  EXPECT_EQ(queue->size(), 0u);
}

// store hands out consecutive ids from 0, and take removes the body, so a second take of 0 and a
// take of the never-stored 2 both come back empty.
TEST(ChannelDataQueue, DataIdsCountUpFromZeroAndAreFetchedOnce) {
  ChannelDataQueue queue;
  EXPECT_EQ(queue.store({ChannelBody::Json{"[1]"}}), 0u);
  EXPECT_EQ(queue.store({wire::RawBytes{1, 2}}), 1u);
  EXPECT_EQ(std::get<ChannelBody::Json>(queue.take(0)->value).text, "[1]");
  EXPECT_FALSE(queue.take(0).has_value());
  EXPECT_EQ(std::get<wire::RawBytes>(queue.take(1)->value), (wire::RawBytes{1, 2}));
  EXPECT_FALSE(queue.take(2).has_value());
}

struct FetchCase {
  std::string name;
  std::optional<std::string> header;
  std::string expected_failure;  // empty: succeeds
};

class Fetch : public ::testing::TestWithParam<FetchCase> {};

TEST_P(Fetch, ReadsTheChannelIdHeader) {
  ChannelDataQueue queue;
  queue.store({ChannelBody::Json{R"({"a":1})"}});
  wire::HeaderMap headers;
  // The lower-case name here and "Shell-Channel-Id" in the later tests are both found.
  if (GetParam().header) headers.emplace("shell-channel-id", *GetParam().header);
  wire::CallOutcome outcome = fetch_channel_data(queue, headers);
  if (GetParam().expected_failure.empty()) {
    EXPECT_EQ(std::get<wire::CallOutcome::JsonSuccess>(outcome.value).json_text, R"({"a":1})");
  } else {
    EXPECT_EQ(std::get<wire::CallOutcome::Failure>(outcome.value).value, json::value(GetParam().expected_failure));
  }
}

// The id must parse as an unsigned 32-bit number. A leading plus is accepted, while empty,
// non-numeric, negative or 2^32 values count as no header at all; a well-formed id that was never
// stored is "data not found".
INSTANTIATE_TEST_SUITE_P(Cases, Fetch,
                         ::testing::Values(FetchCase{"Stored", "0", ""}, FetchCase{"PlusSign", "+0", ""},
                                           FetchCase{"Absent", std::nullopt, "missing channel id header"},
                                           FetchCase{"NotANumber", "abc", "missing channel id header"},
                                           FetchCase{"Negative", "-1", "missing channel id header"},
                                           FetchCase{"BeyondU32", "4294967296", "missing channel id header"},
                                           FetchCase{"Empty", "", "missing channel id header"},
                                           FetchCase{"NeverStored", "1", "data not found"}),
                         [](const auto& info) { return info.param.name; });

// A successful fetch takes the body out, so the same header fails the second time; raw bytes come
// back as a bytes success, not as JSON.
TEST(Fetch, ASecondFetchOfTheSameIdFindsNothingAndBytesComeBackAsBytes) {
  ChannelDataQueue queue;
  const DataId id = queue.store({wire::RawBytes{4, 5}});
  const wire::HeaderMap headers{{"Shell-Channel-Id", std::to_string(id)}};
  EXPECT_EQ(std::get<wire::CallOutcome::BytesSuccess>(fetch_channel_data(queue, headers).value).bytes,
            (wire::RawBytes{4, 5}));
  EXPECT_EQ(std::get<wire::CallOutcome::Failure>(fetch_channel_data(queue, headers).value).value,
            json::value("data not found"));
}

// Data ids are counted, so any page could guess one: parked data answers only its own webview,
// and stays there for it when another asks.
TEST(Fetch, ParkedDataAnswersOnlyTheWebviewItWasParkedFor) {
  ChannelDataQueue queue;
  const DataId id = queue.store({ChannelBody::Json{"[1]"}}, "main");
  const wire::HeaderMap headers{{"Shell-Channel-Id", std::to_string(id)}};
  // Labels must match exactly: a different label, an empty one and one that differs only in case
  // all fail, and the data stays for "main".
  for (std::string_view other : {"other", "", "Main"}) {
    EXPECT_EQ(std::get<wire::CallOutcome::Failure>(fetch_channel_data(queue, headers, other).value).value,
              json::value("data not found"))
        << other;
  }
  EXPECT_EQ(std::get<wire::CallOutcome::JsonSuccess>(fetch_channel_data(queue, headers, "main").value).json_text,
            "[1]");
}

// Nor does a later document of the same webview (a site it navigated to) get what was parked for
// the one before.
TEST(Fetch, ParkedDataAnswersOnlyTheDocumentItWasParkedFor) {
  ChannelDataQueue queue;
  // The body is stored for document 3 of "main"; fetches naming documents 0, 2 or 4 fail.
  const DataId id = queue.store({ChannelBody::Json{"[1]"}}, "main", 3);
  const wire::HeaderMap headers{{"Shell-Channel-Id", std::to_string(id)}};
  for (shell::DocumentNumber other : {0, 2, 4}) {
    EXPECT_EQ(std::get<wire::CallOutcome::Failure>(fetch_channel_data(queue, headers, "main", other).value).value,
              json::value("data not found"))
        << other;
  }
  EXPECT_EQ(std::get<wire::CallOutcome::JsonSuccess>(fetch_channel_data(queue, headers, "main", 3).value).json_text,
            "[1]");
}

TEST(Fetch, AChannelOfADocumentParksNothingOnceItIsReplaced) {
  auto queue = std::make_shared<ChannelDataQueue>();
  auto webview = std::make_shared<testing::FakeWebview>("main", "main");
  // The channel is tied to the webview's current document. After new_document replaces it, a large
  // send parks nothing, and the fetch for the new document does not get id 0, which was parked for
  // the old one.
  Channel channel(7, webview, queue, webview->document());
  channel.send_json(json_of_size(9000));
  ASSERT_EQ(queue->size(), 1u);
  const wire::HeaderMap headers{{"Shell-Channel-Id", "0"}};
  webview->new_document();
  channel.send_json(json_of_size(9000));
  EXPECT_EQ(queue->size(), 1u);
  EXPECT_EQ(std::get<wire::CallOutcome::Failure>(fetch_channel_data(*queue, headers, "main", webview->document()).value)
                .value,
            json::value("data not found"));
}

TEST(Fetch, AChannelParksItsDataForItsOwnWebview) {
  auto queue = std::make_shared<ChannelDataQueue>();
  // The webview is "side" in window "main"; parked data is keyed by the webview's label, so the
  // window's label does not fetch it.
  auto webview = std::make_shared<testing::FakeWebview>("side", "main");
  Channel channel(7, webview, queue);
  channel.send_json(json_of_size(9000));
  const wire::HeaderMap headers{{"Shell-Channel-Id", "0"}};
  EXPECT_EQ(std::get<wire::CallOutcome::Failure>(fetch_channel_data(*queue, headers, "main").value).value,
            json::value("data not found"));
  EXPECT_EQ(
      std::get<wire::CallOutcome::JsonSuccess>(fetch_channel_data(*queue, headers, "side").value).json_text.size(),
      9000u);
}

struct ChannelArgCase {
  json::value argument;
  std::string expected;  // the id, or the failure text
};

class ChannelArgument : public ::testing::TestWithParam<ChannelArgCase> {};

TEST_P(ChannelArgument, FailsInsideTheInvalidArgsText) {
  const wire::CallBody body = json::value(json::object{{"handler", GetParam().argument}});
  // Parses the "handler" argument of a command named "new"; a failure wraps its reason in text
  // naming the argument and the command.
  auto id = extract_arg<wire::CallbackId>(body, "new", "handler", ChannelArg{});
  EXPECT_EQ(id.ok() ? std::to_string(*id) : id.error(), GetParam().expected);
}

// The "__CHANNEL__:" prefix is case-sensitive. Ids run up to 4294967295 and 2^32 fails, an empty
// or non-numeric id is "invalid channel ID", and a number instead of a string fails on its type.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChannelArgument,
    ::testing::Values(
        ChannelArgCase{"__CHANNEL__:42", "42"}, ChannelArgCase{"__CHANNEL__:4294967295", "4294967295"},
        ChannelArgCase{"42", "invalid args `handler` for command `new`: invalid channel string"},
        ChannelArgCase{"__channel__:42", "invalid args `handler` for command `new`: invalid channel string"},
        ChannelArgCase{"__CHANNEL__:", "invalid args `handler` for command `new`: invalid channel ID"},
        ChannelArgCase{"__CHANNEL__:x1", "invalid args `handler` for command `new`: invalid channel ID"},
        ChannelArgCase{"__CHANNEL__:-1", "invalid args `handler` for command `new`: invalid channel ID"},
        ChannelArgCase{"__CHANNEL__:4294967296", "invalid args `handler` for command `new`: invalid channel ID"},
        ChannelArgCase{42,
                       "invalid args `handler` for command `new`: invalid type: integer `42`, "
                       "expected a string"}),
    case_names::by([](const ChannelArgCase& c) { return json::serialize(c.argument); }));

}  // namespace
}  // namespace velomarch::bridge
