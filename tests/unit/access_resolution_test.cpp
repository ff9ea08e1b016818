// Resolving capabilities against small hand-made manifests: the cases the shipped set never hits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "access/capability.hpp"

namespace velomarch::access {
namespace {

using ::testing::ElementsAre;

// Builds a rule that allows exactly one command and leaves its scopes and denials empty.
PermissionRule allow(std::string id, std::string command) {
  PermissionRule r{std::move(id)};
  r.allowed_commands = {std::move(command)};
  return r;
}

class Resolution : public ::testing::Test {
 protected:
  // core:demo holds two plain allows, a deny, a scoped allow, a scope-only rule, a default group
  // naming allow-a twice, and an extra group nesting that default group. Core's default group
  // pulls in core:demo's default, so references can nest two levels deep.
  void SetUp() override {
    ExtensionManifest demo{"core:demo"};
    demo.rules.emplace("allow-a", allow("allow-a", "a"));
    demo.rules.emplace("allow-b", allow("allow-b", "b"));
    PermissionRule deny_c{"deny-c"};
    deny_c.denied_commands = {"c"};
    demo.rules.emplace("deny-c", deny_c);
    PermissionRule scoped = allow("allow-scoped", "s");
    scoped.scope_allow = std::vector<json::value>{json::object{{"path", "$HOME/*"}}};
    scoped.scope_deny = std::vector<json::value>{json::object{{"path", "$HOME/.ssh"}}};
    demo.rules.emplace("allow-scoped", scoped);
    PermissionRule global{"allow-everywhere"};
    global.scope_allow = std::vector<json::value>{json::value("x")};
    demo.rules.emplace("allow-everywhere", global);
    demo.default_group = PermissionGroup{"default", "", {"allow-a", "allow-b", "allow-a"}};
    demo.groups.emplace("extra", PermissionGroup{"extra", "", {"deny-c", "core:demo:default"}});
    manifests_.emplace(demo.key, demo);

    ExtensionManifest umbrella{"core"};
    umbrella.default_group = PermissionGroup{"default", "", {"core:demo:default"}};
    manifests_.emplace(umbrella.key, umbrella);
  }

  // Resolves a single capability against this fixture's manifests only.
  AccessTable resolve(const Capability& cap) { return resolve_capabilities(manifests_, std::span(&cap, 1)); }

  ManifestMap manifests_;
};

constexpr std::string_view kMain[] = {"main"};

// core:default expands to core:demo:default, and extra expands to deny-c plus that same default,
// so allow-a is reached several times yet yields one grant. The resulting keys drop the core:
// prefix, giving plugin:demo|a.
TEST_F(Resolution, NestedGroupsExpandAndARuleReachedTwiceGrantsOnce) {
  constexpr std::string_view perms[] = {"core:default", "core:demo:extra"};
  const AccessTable t = resolve(Capability{kMain, {}, true, {}, perms});
  std::vector<std::string> keys;
  for (const auto& [k, g] : t.allowed()) keys.push_back(k);
  EXPECT_THAT(keys, ElementsAre("plugin:demo|a", "plugin:demo|b"));
  EXPECT_EQ(t.find_allowed("plugin:demo|a")->size(), 1u);
  ASSERT_NE(t.find_denied("plugin:demo|c"), nullptr);
  EXPECT_EQ(t.find_denied("plugin:demo|c")->size(), 1u);
}

// One local grant plus one per remote URL pattern gives three grants for allow-a, kept in that
// order; the last one is checked for the webview pattern.
TEST_F(Resolution, RemotePatternsAndWebviewPatternsGiveOneGrantEach) {
  constexpr std::string_view webviews[] = {"side-*"};
  constexpr std::string_view remotes[] = {"https://a.example/*", "https://b.example/*"};
  constexpr std::string_view perms[] = {"core:demo:allow-a"};
  const AccessTable t = resolve(Capability{kMain, webviews, true, remotes, perms});
  const auto* grants = t.find_allowed("plugin:demo|a");
  ASSERT_NE(grants, nullptr);
  ASSERT_EQ(grants->size(), 3u);
  EXPECT_EQ((*grants)[0].origin.kind, OriginKind::Kind::Local);
  EXPECT_EQ((*grants)[1].origin.kind, OriginKind::Kind::Remote);
  EXPECT_EQ((*grants)[1].origin.url_pattern->text(), "https://a.example/*");
  EXPECT_EQ((*grants)[2].origin.url_pattern->text(), "https://b.example/*");
  EXPECT_EQ((*grants)[2].webview_patterns.front().text(), "side-*");
}

// A scope-only rule adds to the extension's global scope. A command rule's scope is kept apart and
// reached through the grant's command scope id, with its allow and deny lists intact.
TEST_F(Resolution, ScopeOnlyRuleWidensGlobalScopeAndCommandRuleGetsItsOwnScope) {
  constexpr std::string_view perms[] = {"core:demo:allow-everywhere", "core:demo:allow-scoped"};
  const AccessTable t = resolve(Capability{kMain, {}, true, {}, perms});
  ASSERT_NE(t.global_scope("demo"), nullptr);
  EXPECT_EQ(t.global_scope("demo")->allow.size(), 1u);
  const auto* grants = t.find_allowed("plugin:demo|s");
  ASSERT_NE(grants, nullptr);
  ASSERT_TRUE(grants->front().command_scope_id);
  const ScopeLists* scope = t.command_scope(*grants->front().command_scope_id);
  ASSERT_NE(scope, nullptr);
  EXPECT_EQ(json::serialize(scope->allow.front()), R"({"path":"$HOME/*"})");
  EXPECT_EQ(json::serialize(scope->deny.front()), R"({"path":"$HOME/.ssh"})");
}

// Four failing references: an unknown rule, an unknown extension, a bare name, and an unknown
// group of a known extension. Each must throw.
TEST_F(Resolution, ReferencesThatNameNothingAreFatal) {
  for (std::string_view bad : {"core:demo:allow-z", "nosuch:default", "default", "core:demo:nosuch-group"}) {
    const std::string_view perms[] = {bad};
    EXPECT_THROW(resolve(Capability{kMain, {}, true, {}, perms}), std::runtime_error) << bad;
  }
}

// A group that lists itself must be reported as an error.
TEST_F(Resolution, AGroupThatContainsItselfIsFatal) {
  manifests_.at("core:demo").groups.emplace("loop", PermissionGroup{"loop", "", {"loop"}});
  constexpr std::string_view perms[] = {"core:demo:loop"};
  EXPECT_THROW(resolve(Capability{kMain, {}, true, {}, perms}), std::runtime_error);
}

// "[main" opens a bracket that never closes, so the window pattern cannot compile and resolution
// throws.
TEST_F(Resolution, UncompilableWindowPatternIsFatal) {
  constexpr std::string_view windows[] = {"[main"};
  constexpr std::string_view perms[] = {"core:demo:allow-a"};
  EXPECT_THROW(resolve(Capability{windows, {}, true, {}, perms}), std::runtime_error);
}

}  // namespace
}  // namespace velomarch::access
