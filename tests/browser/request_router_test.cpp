// The requests a page makes to intercepted addresses, read from DevTools' Fetch.requestPaused and
// handed to the first route that matches, without a browser.
#include "platform/chromium/request_router.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/chromium/base64.hpp"

namespace velomarch::chromium {
namespace {

InterceptedRequest read(std::string_view params, bool from_worker = false) {
  return read_paused_request(json::parse(params).as_object(), from_worker);
}

// Never answers: every case below ends in a handler, so nothing reaches the browser.
InterceptResponder idle_responder() { return InterceptResponder(nullptr, "S", "R"); }

TEST(PausedRequest, CarriesMethodAddressHeadersAndTheWholeBinaryBody) {
  const std::string body = R"({"resourceType":"Fetch","request":{"method":"POST","url":"http://ipc.localhost/x",
      "headers":{"Content-Type":"application/octet-stream","X-Number":5},
      "postData":"mangled","postDataEntries":[{"bytes":")" +
                           base64_encode(std::string_view("\x00\xff", 2)) + R"("},{"bytes":"!!"},7,{"bytes":")" +
                           base64_encode("ab") + R"("}]}})";
  const InterceptedRequest r = read(body, true);
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.url, "http://ipc.localhost/x");
  EXPECT_EQ(r.resource_type, "Fetch");
  EXPECT_TRUE(r.from_service_worker);
  EXPECT_EQ(r.headers.size(), 1u);  // a header that is no string is left out
  EXPECT_EQ(r.headers.find("content-type")->second, "application/octet-stream");
  EXPECT_EQ(r.body, (wire::RawBytes{0x00, 0xff, 'a', 'b'}));  // entries that are no base64 are left out
  EXPECT_EQ(r.response_status, 0);
}

TEST(PausedRequest, WithItsResponseCarriesTheOutcomeOnly) {
  struct Case {
    const char* params;
    int status;
    const char* error;
  };
  const std::vector<Case> cases = {
      {R"({"request":{"url":"https://a.test/","headers":{"A":"b"}},"responseStatusCode":404})", 404, ""},
      {R"({"request":{"url":"https://a.test/","headers":{"A":"b"}},"responseErrorReason":"ConnectionRefused"})", 0,
       "ConnectionRefused"},
  };
  for (const Case& c : cases) {
    const InterceptedRequest r = read(c.params);
    EXPECT_EQ(r.url, "https://a.test/") << c.params;
    EXPECT_EQ(r.response_status, c.status) << c.params;
    EXPECT_EQ(r.response_error, c.error) << c.params;
    EXPECT_TRUE(r.headers.empty()) << c.params;
  }
}

TEST(RequestRouter, TheFirstMatchingRouteTakesTheRequestAfterTheObserverSawIt) {
  RequestRouter router;
  std::vector<std::string> seen;
  router.add("http://ipc.localhost/*",
             [&](InterceptedRequest r, InterceptResponder) { seen.push_back("ipc " + r.url); });
  router.add("http://*.localhost/*", [&](InterceptedRequest r, InterceptResponder) { seen.push_back("any " + r.url); });
  router.observe([&](const InterceptedRequest& r) { seen.push_back("observed " + r.url); });
  router.on_response([&](InterceptedRequest r, InterceptResponder) { seen.push_back("response " + r.url); });
  for (const char* url : {"http://ipc.localhost/cmd", "http://asset.localhost/a.png"}) {
    InterceptedRequest r;
    r.url = url;
    router.route(std::move(r), idle_responder());
  }
  InterceptedRequest answered;
  answered.url = "http://ipc.localhost/late";
  answered.response_status = 200;
  router.route(std::move(answered), idle_responder());
  EXPECT_EQ(seen, (std::vector<std::string>{"observed http://ipc.localhost/cmd", "ipc http://ipc.localhost/cmd",
                                            "observed http://asset.localhost/a.png", "any http://asset.localhost/a.png",
                                            "response http://ipc.localhost/late"}));
}

TEST(RequestRouter, PausesExactlyTheRoutedAddressesAtTheRequestStage) {
  RequestRouter router;
  EXPECT_TRUE(router.empty());
  EXPECT_EQ(json::serialize(router.fetch_patterns()), R"({"patterns":[]})");
  router.add("http://ipc.localhost/*", {});
  router.add("https://app.test/*", {});
  EXPECT_FALSE(router.empty());
  EXPECT_EQ(json::serialize(router.fetch_patterns()),
            R"({"patterns":[{"urlPattern":"http://ipc.localhost/*","requestStage":"Request"},)"
            R"({"urlPattern":"https://app.test/*","requestStage":"Request"}]})");
}

}  // namespace
}  // namespace velomarch::chromium
