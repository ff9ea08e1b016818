// The custom-scheme transport: every check of a request, in order, with its exact answer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bridge/scheme_request.hpp"
#include "bridge_test_app.hpp"
#include "case_name.hpp"

namespace velomarch::bridge {
namespace {
using testing::body_text;
using testing::header_of;

// A request that passes every check, with callback 1 and error 2; each case changes only what it
// tests, so the first failing check is the changed one.
shell::SchemeRequest valid_request() {
  const std::string body = R"({"name":"Ada"})";
  shell::SchemeRequest r{"POST", "http://ipc.localhost/greet", {}, wire::RawBytes(body.begin(), body.end())};
  r.headers = {{"Content-Type", "application/json"},
               {"Shell-Invoke-Key", "key"},
               {"Origin", "https://app.velomarch.com"},
               {"Shell-Callback", "1"},
               {"Shell-Error", "2"}};
  return r;
}

// change edits the valid request in place; expected is the exact error text parse_scheme_request
// must return.
struct SchemeFailureCase {
  std::string name;
  std::function<void(shell::SchemeRequest&)> change;
  std::string expected;
};

// Replaces the header if present, so a case never leaves the old value beside the new one.
void set(shell::SchemeRequest& r, const std::string& header, const std::string& value) {
  r.headers.insert_or_assign(header, value);
}
void drop(shell::SchemeRequest& r, const std::string& header) { r.headers.erase(header); }
// Replaces the whole body with the text's bytes.
void body(shell::SchemeRequest& r, const std::string& text) { r.body.assign(text.begin(), text.end()); }

class RequestFailure : public ::testing::TestWithParam<SchemeFailureCase> {};

// Only parsing is tested here; nothing is dispatched.
TEST_P(RequestFailure, AnswersWithTheFirstFailingCheck) {
  shell::SchemeRequest r = valid_request();
  GetParam().change(r);
  auto call = parse_scheme_request(r);
  ASSERT_FALSE(call.ok());
  EXPECT_EQ(call.error(), GetParam().expected);
}

// The cases that break two things at once show the order: content type syntax first, then key,
// origin, callback and error headers, and the body last. A well-formed media type other than JSON
// or bytes passes the syntax check and fails later, quoted as written. "null" is refused as an
// Origin URL, and a leading "0x" is not numeric.
INSTANTIATE_TEST_SUITE_P(
    Checks, RequestFailure,
    ::testing::Values(
        SchemeFailureCase{"ContentTypeNotAMediaType", [](auto& r) { set(r, "Content-Type", "json"); },
                          "unknown content type"},
        SchemeFailureCase{"ContentTypeNoSubtype", [](auto& r) { set(r, "Content-Type", "application/"); },
                          "unknown content type"},
        SchemeFailureCase{"ContentTypeBadParameter", [](auto& r) { set(r, "Content-Type", "application/json; x"); },
                          "unknown content type"},
        SchemeFailureCase{"ContentTypeEmpty", [](auto& r) { set(r, "Content-Type", ""); }, "unknown content type"},
        SchemeFailureCase{"ContentTypeBeforeEverythingElse",
                          [](auto& r) {
                            set(r, "Content-Type", "??");
                            // With the key and the origin gone as well, the malformed content type
                            // is still what is reported.
                            r.headers.erase("Shell-Invoke-Key");
                            r.headers.erase("Origin");
                          },
                          "unknown content type"},
        SchemeFailureCase{"KeyMissing", [](auto& r) { drop(r, "Shell-Invoke-Key"); },
                          "missing Shell-Invoke-Key header"},
        SchemeFailureCase{"KeyNotVisibleAscii", [](auto& r) { set(r, "Shell-Invoke-Key", "k\xc3\xa9y"); },
                          "Shell invoke key header value must be a string"},
        SchemeFailureCase{"KeyBeforeOrigin",
                          [](auto& r) {
                            // The missing key is reported ahead of the missing origin.
                            drop(r, "Shell-Invoke-Key");
                            drop(r, "Origin");
                          },
                          "missing Shell-Invoke-Key header"},
        SchemeFailureCase{"OriginMissing", [](auto& r) { drop(r, "Origin"); }, "missing Origin header"},
        SchemeFailureCase{"OriginNotVisibleAscii", [](auto& r) { set(r, "Origin", "https://a\x01.com"); },
                          "Origin header value must be a string"},
        SchemeFailureCase{"OriginNotAUrl", [](auto& r) { set(r, "Origin", "app.velomarch.com"); },
                          "Origin header is not a valid URL"},
        SchemeFailureCase{"OriginNull", [](auto& r) { set(r, "Origin", "null"); }, "Origin header is not a valid URL"},
        SchemeFailureCase{"CallbackMissing", [](auto& r) { drop(r, "Shell-Callback"); },
                          "missing Shell-Callback header"},
        SchemeFailureCase{"CallbackNotVisibleAscii", [](auto& r) { set(r, "Shell-Callback", "1\x7f"); },
                          "Shell callback header value must be a string"},
        SchemeFailureCase{"CallbackNegative", [](auto& r) { set(r, "Shell-Callback", "-1"); },
                          "Shell callback header value must be a numeric string"},
        SchemeFailureCase{"CallbackBeyondU32", [](auto& r) { set(r, "Shell-Callback", "4294967296"); },
                          "Shell callback header value must be a numeric string"},
        SchemeFailureCase{"CallbackEmpty", [](auto& r) { set(r, "Shell-Callback", ""); },
                          "Shell callback header value must be a numeric string"},
        SchemeFailureCase{"CallbackLonePlus", [](auto& r) { set(r, "Shell-Callback", "+"); },
                          "Shell callback header value must be a numeric string"},
        SchemeFailureCase{"CallbackLetter", [](auto& r) { set(r, "Shell-Callback", "12a"); },
                          "Shell callback header value must be a numeric string"},
        SchemeFailureCase{"CallbackBlank", [](auto& r) { set(r, "Shell-Callback", " 1"); },
                          "Shell callback header value must be a numeric string"},
        SchemeFailureCase{"CallbackBeforeError",
                          [](auto& r) {
                            // The missing callback is reported ahead of the missing error header.
                            drop(r, "Shell-Callback");
                            drop(r, "Shell-Error");
                          },
                          "missing Shell-Callback header"},
        SchemeFailureCase{"ErrorMissing", [](auto& r) { drop(r, "Shell-Error"); }, "missing Shell-Error header"},
        SchemeFailureCase{"ErrorNotVisibleAscii", [](auto& r) { set(r, "Shell-Error", "\xff"); },
                          "Shell error header value must be a string"},
        SchemeFailureCase{"ErrorNotNumeric", [](auto& r) { set(r, "Shell-Error", "0x10"); },
                          "Shell error header value must be a numeric string"},
        SchemeFailureCase{"BodyTypeNotImplemented", [](auto& r) { set(r, "Content-Type", "text/plain"); },
                          "content type text/plain is not implemented"},
        SchemeFailureCase{"BodyTypeAsWritten", [](auto& r) { set(r, "Content-Type", "Text/Plain; charset=utf-8"); },
                          "content type Text/Plain; charset=utf-8 is not implemented"},
        SchemeFailureCase{"BodyNotJson", [](auto& r) { body(r, "{\"name\":"); }, "incomplete JSON"},
        SchemeFailureCase{"BodyTrailingText", [](auto& r) { body(r, "{} x"); }, "extra data"},
        SchemeFailureCase{"BodyLast",
                          [](auto& r) {
                            // An incomplete body together with a bad error header reports the
                            // header, so the body is parsed last.
                            body(r, "{");
                            set(r, "Shell-Error", "x");
                          },
                          "Shell error header value must be a numeric string"}),
    [](const auto& info) { return info.param.name; });

// body holds either parsed JSON or raw bytes, depending on what the content type selects.
struct AcceptedCase {
  std::string name;
  std::function<void(shell::SchemeRequest&)> change;
  wire::CallbackId callback;
  wire::CallBody body;
};

class RequestAccepted : public ::testing::TestWithParam<AcceptedCase> {};

// Beyond the callback and the body, the parsed call keeps error 2, the Origin as a URL, the key,
// and the header map unchanged.
TEST_P(RequestAccepted, BuildsThePageCall) {
  shell::SchemeRequest r = valid_request();
  GetParam().change(r);
  auto call = parse_scheme_request(r);
  ASSERT_TRUE(call.ok()) << call.error();
  EXPECT_EQ(call.value().callback, GetParam().callback);
  EXPECT_EQ(call.value().error, 2u);
  EXPECT_EQ(call.value().body, GetParam().body);
  EXPECT_EQ(call.value().url.text(), "https://app.velomarch.com/");
  EXPECT_EQ(call.value().invoke_key, r.headers.at("Shell-Invoke-Key"));
  EXPECT_EQ(call.value().headers, r.headers);
}

const json::value kAda = json::object{{"name", "Ada"}};
// The same text as kAda, kept as raw bytes for requests whose content type is absent or
// octet-stream.
const wire::RawBytes kAdaBytes = [] {
  std::string s = R"({"name":"Ada"})";
  return wire::RawBytes(s.begin(), s.end());
}();

// Callback ids are decimal u32: a leading plus or leading zeros are accepted and 4294967295 is the
// largest, while a lone plus, a minus sign, a blank, a letter or 4294967296 fail. An empty JSON
// body becomes an empty object, a charset parameter on JSON is allowed, header names match in any
// case, and a tab is accepted in the key where a non-ASCII byte is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestAccepted,
    ::testing::Values(
        AcceptedCase{"Plain", [](auto&) {}, 1, kAda},
        AcceptedCase{"PlusSign", [](auto& r) { set(r, "Shell-Callback", "+42"); }, 42, kAda},
        AcceptedCase{"LeadingZeros", [](auto& r) { set(r, "Shell-Callback", "0042"); }, 42, kAda},
        AcceptedCase{"LargestId", [](auto& r) { set(r, "Shell-Callback", "4294967295"); }, 4294967295u, kAda},
        AcceptedCase{"NoContentTypeIsBytes", [](auto& r) { drop(r, "Content-Type"); }, 1, kAdaBytes},
        AcceptedCase{"OctetStream", [](auto& r) { set(r, "Content-Type", "application/octet-stream"); }, 1, kAdaBytes},
        AcceptedCase{"EmptyJsonBodyIsEmptyObject", [](auto& r) { body(r, ""); }, 1, json::object()},
        AcceptedCase{"NoArguments", [](auto& r) { body(r, "{}"); }, 1, json::object()},
        AcceptedCase{"NoArgumentsAsBytes",
                     [](auto& r) {
                       // Without a content type, the same two characters stay bytes and are not
                       // parsed.
                       body(r, "{}");
                       drop(r, "Content-Type");
                     },
                     1, wire::RawBytes{'{', '}'}},
        AcceptedCase{"JsonWithParameter", [](auto& r) { set(r, "Content-Type", "application/json; charset=utf-8"); }, 1,
                     kAda},
        AcceptedCase{"HeaderNamesAnyCase",
                     [](auto& r) {
                       // Erased first so the lowercase name is the only callback header left.
                       r.headers.erase("Shell-Callback");
                       r.headers.emplace("shell-callback", "7");
                     },
                     7, kAda},
        AcceptedCase{"KeyWithTab", [](auto& r) { set(r, "Shell-Invoke-Key", "a\tb"); }, 1, kAda}),
    [](const auto& info) { return info.param.name; });

struct KeyCase {
  std::string url;
  std::string expected;
};

class CommandKey : public ::testing::TestWithParam<KeyCase> {};

// The command key is the URL's path without its leading slash, percent-decoded; query and fragment
// are dropped, and an empty path gives an empty key.
TEST_P(CommandKey, IsThePathPercentDecoded) { EXPECT_EQ(command_key_from_url(GetParam().url), GetParam().expected); }

// Hex digits match in either case and https works too; %2F becomes a slash inside the key, a
// trailing lone % stays as written, decoded UTF-8 is kept, and a byte that is not valid UTF-8
// becomes the replacement character's three bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandKey,
    ::testing::Values(KeyCase{"http://ipc.localhost/greet", "greet"},
                      KeyCase{"http://ipc.localhost/plugin%3Aevent%7Clisten", "plugin:event|listen"},
                      KeyCase{"http://ipc.localhost/plugin:event|listen", "plugin:event|listen"},
                      KeyCase{"https://ipc.localhost/plugin%3aopener%7copen_url", "plugin:opener|open_url"},
                      KeyCase{"http://ipc.localhost/gr%C3%BC%C3%9F", "gr\xc3\xbc\xc3\x9f"},
                      KeyCase{"http://ipc.localhost/bad%FFbyte",
                              "bad\xef\xbf\xbd"
                              "byte"},
                      KeyCase{"http://ipc.localhost/100%", "100%"}, KeyCase{"http://ipc.localhost/a%2Fb", "a/b"},
                      KeyCase{"http://ipc.localhost/greet?x=1#f", "greet"}, KeyCase{"http://ipc.localhost/", ""},
                      KeyCase{"http://ipc.localhost", ""}),
    case_names::by([](const KeyCase& c) { return c.url; }));

// Method and webview come before the request's own checks; every answer has the cross-origin pair.
class Endpoint : public ::testing::Test {
 protected:
  // A fresh TestApp per test, since one test removes the main webview.
  testing::TestApp t;
};

// Every endpoint answer, including the 405, the 500s and the preflight, must carry these two
// headers.
void expect_cross_origin(const shell::SchemeResponse& r) {
  EXPECT_EQ(header_of(r, "access-control-allow-origin"), "*");
  EXPECT_EQ(header_of(r, "access-control-expose-headers"), "Shell-Response");
}

TEST_F(Endpoint, OtherMethodsGet405) {
  // Lowercase "post" and an empty method are refused too, so the method must match exactly.
  for (const char* method : {"GET", "PUT", "DELETE", "post", ""}) {
    auto r = t.ipc_request("greet");
    r.method = method;
    // The key is removed to show the method is checked before the request's own checks.
    r.headers.erase("Shell-Invoke-Key");
    auto answer = t.call(std::move(r));
    EXPECT_EQ(answer.status, 405) << method;
    EXPECT_EQ(header_of(answer, "Content-Type"), "text/plain");
    EXPECT_EQ(header_of(answer, "Shell-Response"), "<absent>");
    EXPECT_EQ(body_text(answer), "only POST and OPTIONS are allowed");
    expect_cross_origin(answer);
  }
}

// The preflight answers 200 with an empty body and allows any header; it carries no content type
// and no verdict header.
TEST_F(Endpoint, OptionsIsThePreflight) {
  auto r = t.ipc_request("greet");
  r.method = "OPTIONS";
  auto answer = t.call(std::move(r));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(header_of(answer, "Content-Type"), "<absent>");
  EXPECT_EQ(header_of(answer, "Shell-Response"), "<absent>");
  EXPECT_EQ(header_of(answer, "access-control-allow-headers"), "*");
  EXPECT_TRUE(answer.body.empty());
  expect_cross_origin(answer);
}

// A valid call to a webview that was removed gets a plain-text 500 with this fixed message.
TEST_F(Endpoint, AGoneWebviewGets500) {
  t.app->webviews().remove("main");
  auto answer = t.call(t.ipc_request("greet", R"({"name":"Ada"})"));
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(body_text(answer), "failed to acquire webview reference");
  EXPECT_EQ(header_of(answer, "Content-Type"), "text/plain");
  expect_cross_origin(answer);
}

// A parse failure is a plain-text 500 carrying the check's message, unlike command failures, which
// Routing expects as a 200 with an error verdict.
TEST_F(Endpoint, AnUnparseableRequestGets500WithTheText) {
  auto r = t.ipc_request("greet");
  r.headers.erase("Origin");
  auto answer = t.call(std::move(r));
  EXPECT_EQ(answer.status, 500);
  EXPECT_EQ(header_of(answer, "Content-Type"), "text/plain");
  EXPECT_EQ(header_of(answer, "Shell-Response"), "<absent>");
  EXPECT_EQ(body_text(answer), "missing Origin header");
  expect_cross_origin(answer);
}

}  // namespace
}  // namespace velomarch::bridge
