// Access resolution over a hand-made table: denials, remote grants, webview patterns, grant order,
// and an application manifest closing the application pass.
#include <gtest/gtest.h>

#include <thread>

#include "access/permission_check.hpp"

namespace velomarch::access {
namespace {

// Every pattern in these tests is a fixed literal expected to compile, so the compile result is
// dereferenced without a check.
GlobPattern glob(std::string_view p) { return *GlobPattern::compile(p); }

// Builds a grant whose origin is left at its default. The tests below treat that default as local:
// such a grant serves local_ but not partner_. The scope id tags each grant so a test can tell
// which grants survived the lookup.
CommandGrant local_grant(std::vector<std::string_view> windows, std::vector<std::string_view> webviews = {},
                         std::optional<std::uint64_t> scope = std::nullopt) {
  CommandGrant g;
  for (auto w : windows) g.window_patterns.push_back(glob(w));
  for (auto w : webviews) g.webview_patterns.push_back(glob(w));
  g.command_scope_id = scope;
  return g;
}

// The window patterns come from local_grant, and the origin is then replaced with a Remote kind
// whose glob must match the calling page's URL.
CommandGrant remote_grant(std::string_view url, std::vector<std::string_view> windows) {
  CommandGrant g = local_grant(std::move(windows));
  g.origin = OriginKind{OriginKind::Kind::Remote, glob(url)};
  return g;
}

class Authority : public ::testing::Test {
 protected:
  // Trace for window "main": the three "both" grants match on "main", "m*" and "other"; the first
  // two match. "webview" can only match through its webview pattern, because "nomatch" never
  // equals a window used here. Each "blocked" command pairs an allowed "*" grant with one denial.
  // "greet" is an application command that is open to "main" only. app_manifest is passed straight
  // to the table.
  static std::shared_ptr<const AccessTable> table(bool app_manifest) {
    AccessTable::GrantMap allowed, denied;
    allowed["plugin:demo|both"] = {local_grant({"main"}, {}, 1), local_grant({"m*"}, {}, 2),
                                   local_grant({"other"}, {}, 3)};
    allowed["plugin:demo|webview"] = {local_grant({"nomatch"}, {"side-?"})};
    allowed["plugin:demo|remote"] = {remote_grant("https://partner.example/*", {"main"})};
    allowed["plugin:demo|blocked"] = {local_grant({"*"})};
    denied["plugin:demo|blocked"] = {local_grant({"unrelated-window"})};
    allowed["plugin:demo|blocked_remotely"] = {local_grant({"*"})};
    denied["plugin:demo|blocked_remotely"] = {remote_grant("https://*", {"x"})};
    allowed["greet"] = {local_grant({"main"})};
    return std::make_shared<const AccessTable>(std::move(allowed), std::move(denied),
                                               std::map<std::uint64_t, ScopeLists>{},
                                               std::map<std::string, ScopeLists, std::less<>>{}, app_manifest);
  }

  // local_ is a local call. partner_ is remote and matches the remote glob. stranger_ is remote
  // and matches no grant.
  CallOrigin local_ = {CallOrigin::Kind::Local, *Url::parse("https://app.example/")};
  CallOrigin partner_ = {CallOrigin::Kind::Remote, *Url::parse("https://partner.example/page")};
  CallOrigin stranger_ = {CallOrigin::Kind::Remote, *Url::parse("https://stranger.example/")};
  // Built with app_manifest false; the manifest test builds its own authority.
  PermissionAuthority authority_{table(false)};
};

// "main" matches "main" (scope 1) and "m*" (scope 2) but not "other" (scope 3), and the survivors
// keep their table order. Window "x" matches none of the three, so the result is empty and tests
// false.
TEST_F(Authority, RetainsMatchingGrantsInTableOrder) {
  auto grants = authority_.resolve_access("plugin:demo|both", "main", "main", local_);
  ASSERT_TRUE(grants);
  ASSERT_EQ(grants->size(), 2u);
  EXPECT_EQ((*grants)[0].command_scope_id, 1u);
  EXPECT_EQ((*grants)[1].command_scope_id, 2u);
  EXPECT_FALSE(authority_.resolve_access("plugin:demo|both", "x", "main", local_));
}

// The window "main" never matches "nomatch", so the webview label alone decides. "side-?" accepts
// "side-1" but not "side-10", which has one character too many.
TEST_F(Authority, WebviewPatternAloneCanGrant) {
  EXPECT_TRUE(authority_.resolve_access("plugin:demo|webview", "main", "side-1", local_));
  EXPECT_FALSE(authority_.resolve_access("plugin:demo|webview", "main", "side-10", local_));
}

// A remote grant needs both a remote call and a page URL its glob accepts. Local grants likewise
// never serve partner_, even though its window matches.
TEST_F(Authority, RemoteGrantsNeedAMatchingPageAndNeverServeLocalPages) {
  EXPECT_TRUE(authority_.resolve_access("plugin:demo|remote", "main", "main", partner_));
  EXPECT_FALSE(authority_.resolve_access("plugin:demo|remote", "main", "main", stranger_));
  EXPECT_FALSE(authority_.resolve_access("plugin:demo|remote", "main", "main", local_));
  EXPECT_FALSE(authority_.resolve_access("plugin:demo|both", "main", "main", partner_));
}

// The local denial's window pattern "unrelated-window" does not match "main", yet the call is
// still refused. A remote denial leaves local calls untouched, so "*" still grants there.
TEST_F(Authority, DenialOfTheSameOriginKindCoversEveryWindow) {
  EXPECT_FALSE(authority_.resolve_access("plugin:demo|blocked", "main", "main", local_));
  EXPECT_TRUE(authority_.resolve_access("plugin:demo|blocked_remotely", "main", "main", local_));
}

// With the manifest, "greet" is looked up in the table like an extension command. From "main" it
// dispatches to the application with its single grant. From "side" it matches no window pattern,
// and "other" has no entry at all, so both are refused. The page equals the frontend in rules, so
// each call here is local.
TEST_F(Authority, ApplicationManifestSubjectsApplicationCommandsToTheTable) {
  const PermissionAuthority with_manifest(table(true));
  const OriginRules rules{Url::parse("https://app.example/"), {}};
  const Url page = *Url::parse("https://app.example/");
  EXPECT_TRUE(with_manifest.has_application_manifest());
  EXPECT_FALSE(authority_.has_application_manifest());

  auto granted = check_call(with_manifest, rules, CheckRequest{"greet", page, "main", "main"});
  ASSERT_TRUE(std::holds_alternative<Dispatch>(granted));
  EXPECT_EQ(std::get<Dispatch>(granted).target, Dispatch::Target::Application);
  EXPECT_EQ(std::get<Dispatch>(granted).grants->size(), 1u);

  auto refused = check_call(with_manifest, rules, CheckRequest{"greet", page, "side", "side"});
  ASSERT_TRUE(std::holds_alternative<Refusal>(refused));
  EXPECT_EQ(std::get<Refusal>(refused).message, "Command greet not allowed by ACL");
  auto unknown = check_call(with_manifest, rules, CheckRequest{"other", page, "main", "main"});
  EXPECT_TRUE(std::holds_alternative<Refusal>(unknown));
}

// Without a manifest, a remote page still needs a grant. partner.example is not the frontend, so
// the call is remote, and it passes because the remote grant's glob and window both match.
TEST_F(Authority, GrantedApplicationCommandFromRemotePageIsDispatched) {
  AccessTable::GrantMap allowed;
  allowed["greet"] = {remote_grant("https://partner.example/*", {"main"})};
  const PermissionAuthority authority(std::make_shared<const AccessTable>(
      std::move(allowed), AccessTable::GrantMap{}, std::map<std::uint64_t, ScopeLists>{},
      std::map<std::string, ScopeLists, std::less<>>{}, false));
  const Url page = *Url::parse("https://partner.example/page");
  auto result = check_call(authority, OriginRules{Url::parse("https://app.example/"), {}},
                           CheckRequest{"greet", page, "main", "main"});
  ASSERT_TRUE(std::holds_alternative<Dispatch>(result));
  EXPECT_EQ(std::get<Dispatch>(result).grants->size(), 1u);
}

// With a null table, every lookup fails and there is no manifest.
TEST(AuthorityWithoutTable, RefusesEverything) {
  const PermissionAuthority empty(nullptr);
  const CallOrigin local{CallOrigin::Kind::Local, Url()};
  EXPECT_FALSE(empty.resolve_access("plugin:window|title", "main", "main", local));
  EXPECT_FALSE(empty.has_application_manifest());
}

// Four threads share one const authority and run 2000 lookups each. Any missing result or result
// without exactly two grants is counted, so the shared authority must give the same answer under
// concurrent reads.
TEST_F(Authority, ConcurrentLookupsAgree) {
  std::vector<std::thread> threads;
  std::atomic<int> mismatches{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        auto g = authority_.resolve_access("plugin:demo|both", "main", "main", local_);
        if (!g || g->size() != 2) ++mismatches;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace velomarch::access
