// The opener's scope test: URL and path entries, program selectors, deny before allow, and the
// lists of one call gathered from its grants and the extension's global scope.
#include "opener/opener_scope.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "case_name.hpp"

namespace velomarch::opener {
namespace {

// Spells "no program named" for the optional `with` argument.
std::optional<std::string> none() { return std::nullopt; }

struct SelectorCase {
  json::value app;  // nullptr: no "app" key
  std::optional<std::string> with;
  bool allowed;
};

class ProgramSelectorCases : public ::testing::TestWithParam<SelectorCase> {};

TEST_P(ProgramSelectorCases, DecideWhichProgramsAnEntryCovers) {
  const SelectorCase& c = GetParam();
  json::object entry{{"url", "https://*"}};
  // A null app leaves the key out, so JSON null itself is never tried as a selector here.
  if (!c.app.is_null()) entry["app"] = c.app;
  const access::ScopeLists lists{{entry}, {}};
  EXPECT_EQ(OpenerScope::from_lists({&lists}).allows(TargetKind::Url, "https://example.com/", c.with), c.allowed);
}

// No "app" key allows only the default program. true allows any program or none. false allows
// nothing. A string allows exactly that program, compared case and space sensitively, and not the
// default program.
INSTANTIATE_TEST_SUITE_P(
    Opener, ProgramSelectorCases,
    ::testing::Values(SelectorCase{nullptr, none(), true}, SelectorCase{nullptr, "firefox", false},
                      // The default selector does not make an exception for the in-app browser name.
                      SelectorCase{nullptr, "inAppBrowser", false}, SelectorCase{true, none(), true},
                      SelectorCase{true, "firefox", true}, SelectorCase{false, none(), false},
                      SelectorCase{false, "firefox", false}, SelectorCase{"firefox", "firefox", true},
                      SelectorCase{"firefox", "Firefox", false}, SelectorCase{"firefox", "firefox ", false},
                      SelectorCase{"firefox", none(), false}),
    case_names::by([](const SelectorCase& c) { return json::serialize(c.app) + " with " + c.with.value_or("none"); }));

// The permission set's own global scope for the opener.
access::ScopeLists default_urls() {
  // Four allow entries for the default program only and no deny entries.
  return {{json::object{{"url", "mailto:*"}}, json::object{{"url", "tel:*"}}, json::object{{"url", "http://*"}},
           json::object{{"url", "https://*"}}},
          {}};
}

struct UrlCase {
  const char* url;
  bool allowed;
};

class DefaultUrlScope : public ::testing::TestWithParam<UrlCase> {};

TEST_P(DefaultUrlScope, MatchesTheWholeTextAsSentCaseSensitively) {
  const auto lists = default_urls();
  EXPECT_EQ(OpenerScope::from_lists({&lists}).allows(TargetKind::Url, GetParam().url, none()), GetParam().allowed)
      << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Opener, DefaultUrlScope,
    ::testing::Values(UrlCase{"https://example.com/a/b?c=d#e", true}, UrlCase{"http://localhost:8080/", true},
                      UrlCase{"mailto:someone@example.com", true}, UrlCase{"tel:+441234", true},
                      UrlCase{"https://", true}, UrlCase{"HTTPS://example.com/", false}, UrlCase{"Mailto:a@b.c", false},
                      UrlCase{"https:example.com", false}, UrlCase{" https://example.com/", false},
                      UrlCase{"file:///C:/Windows/notepad.exe", false}, UrlCase{"javascript:alert(1)", false},
                      UrlCase{"ftp://example.com/", false}, UrlCase{"", false}, UrlCase{"C:\\Windows", false}),
    case_names::by([](const UrlCase& c) { return c.url; }));

// The URL matches the allow entry too, and the deny entry still decides.
TEST(OpenerScope, ADenyEntryWinsOverAnyAllowEntry) {
  const access::ScopeLists lists{{json::object{{"url", "https://*"}}},
                                 {json::object{{"url", "https://*.evil.example/*"}}}};
  const auto scope = OpenerScope::from_lists({&lists});
  EXPECT_TRUE(scope.allows(TargetKind::Url, "https://good.example/", none()));
  EXPECT_FALSE(scope.allows(TargetKind::Url, "https://www.evil.example/x", none()));
}

// The deny entry names firefox, so only firefox is refused, while the allow entry's true selector
// still admits chrome and the default program.
TEST(OpenerScope, DenyEntriesAlsoMatchOnlyTheirProgramSelector) {
  const access::ScopeLists lists{{json::object{{"url", "https://*"}, {"app", true}}},
                                 {json::object{{"url", "https://*"}, {"app", "firefox"}}}};
  const auto scope = OpenerScope::from_lists({&lists});
  EXPECT_TRUE(scope.allows(TargetKind::Url, "https://x/", none()));
  EXPECT_TRUE(scope.allows(TargetKind::Url, "https://x/", "chrome"));
  EXPECT_FALSE(scope.allows(TargetKind::Url, "https://x/", "firefox"));
}

// The kind of target picks the entries: "url" entries are ignored for paths and "path" entries for
// URLs. That includes deny entries, so a deny of every path leaves URLs allowed.
TEST(OpenerScope, UrlEntriesNeverMatchPathsNorPathEntriesUrls) {
  const access::ScopeLists urls{{json::object{{"url", "*"}}}, {}};
  EXPECT_TRUE(OpenerScope::from_lists({&urls}).allows(TargetKind::Url, "anything:at-all", none()));
  EXPECT_FALSE(OpenerScope::from_lists({&urls}).allows(TargetKind::Path, "C:\\x.txt", none()));
  const access::ScopeLists paths{{json::object{{"path", "*"}}}, {}};
  EXPECT_TRUE(OpenerScope::from_lists({&paths}).allows(TargetKind::Path, "C:\\Docs\\a\\b.txt", none()));
  EXPECT_FALSE(OpenerScope::from_lists({&paths}).allows(TargetKind::Url, "https://x/", none()));

  const access::ScopeLists deny_paths{{json::object{{"url", "*"}}}, {json::object{{"path", "*"}}}};
  EXPECT_TRUE(OpenerScope::from_lists({&deny_paths}).allows(TargetKind::Url, "https://x/", none()));
}

// ".." as a whole component is refused whether '\\' or '/' separates it, while "..notes.txt" is an
// ordinary name and matches.
TEST(OpenerScope, APathThatClimbsOutOfItsFolderIsNeverAllowed) {
  const access::ScopeLists lists{{json::object{{"path", "C:\\Docs\\*"}}}, {}};
  const auto scope = OpenerScope::from_lists({&lists});
  EXPECT_FALSE(scope.allows(TargetKind::Path, "C:\\Docs\\..\\Windows\\System32\\cmd.exe", none()));
  EXPECT_FALSE(scope.allows(TargetKind::Path, "C:\\Docs\\a/../../x", none()));
  EXPECT_TRUE(scope.allows(TargetKind::Path, "C:\\Docs\\..notes.txt", none()));
}

// An empty list of lists and a list holding only nullptr both allow nothing. nullptr is what
// scope_lists_for_call gives when a global scope is absent.
TEST(OpenerScope, NothingIsAllowedWithoutEntries) {
  EXPECT_FALSE(OpenerScope::from_lists({}).allows(TargetKind::Url, "https://x/", none()));
  EXPECT_FALSE(OpenerScope::from_lists({nullptr}).allows(TargetKind::Url, "https://x/", none()));
}

struct DamagedCase {
  const char* name;
  json::value entry;
};

class DamagedEntries : public ::testing::TestWithParam<DamagedCase> {};

// A damaged entry may only narrow the scope: it allows nothing, and in the deny list refuses all.
TEST_P(DamagedEntries, AllowNothingAndDenyEverything) {
  const json::value& entry = GetParam().entry;
  // read_scope_entry gives nothing usable for each damaged entry.
  EXPECT_FALSE(read_scope_entry(entry));
  const access::ScopeLists as_allow{{entry}, {}};
  EXPECT_FALSE(OpenerScope::from_lists({&as_allow}).allows(TargetKind::Url, "https://x/", none()));
  const access::ScopeLists as_deny{{json::object{{"url", "*"}}, json::object{{"path", "*"}, {"app", true}}}, {entry}};
  const auto scope = OpenerScope::from_lists({&as_deny});
  EXPECT_FALSE(scope.allows(TargetKind::Url, "https://x/", none()));
  EXPECT_FALSE(scope.allows(TargetKind::Path, "C:\\x", "notepad"));
}

// An unclosed "[" makes the pattern unreadable, and a numeric "app" is a selector that is not
// understood.
INSTANTIATE_TEST_SUITE_P(Opener, DamagedEntries,
                         ::testing::Values(DamagedCase{"NotAnObject", "https://*"},
                                           DamagedCase{"NeitherUrlNorPath", json::object{{"app", true}}},
                                           DamagedCase{"UrlNotText", json::object{{"url", 5}}},
                                           DamagedCase{"UnclosedSet", json::object{{"url", "https://[a"}}},
                                           DamagedCase{"SelectorNotUnderstood",
                                                       json::object{{"url", "*"}, {"app", 1}}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OpenerScope, CommandScopesOfTheGrantsComeBeforeTheGlobalScope) {
  access::ScopeLists command_lists{{json::object{{"url", "ftp://*"}}}, {json::object{{"url", "https://blocked/*"}}}};
  std::map<std::uint64_t, access::ScopeLists> command_scopes{{7, command_lists}};
  std::map<std::string, access::ScopeLists, std::less<>> global{{"opener", default_urls()}};
  const access::AccessTable table({}, {}, command_scopes, global, false);
  std::vector<access::CommandGrant> grants(2);
  grants[1].command_scope_id = 7;

  const auto lists = scope_lists_for_call(table, &grants, "opener");
  ASSERT_EQ(lists.size(), 2u);
  EXPECT_EQ(lists[0], table.command_scope(7));
  EXPECT_EQ(lists[1], table.global_scope("opener"));
  const auto scope = OpenerScope::from_lists(lists);
  EXPECT_TRUE(scope.allows(TargetKind::Url, "ftp://files/", none()));
  EXPECT_TRUE(scope.allows(TargetKind::Url, "https://fine/", none()));
  EXPECT_FALSE(scope.allows(TargetKind::Url, "https://blocked/x", none()));

  // With no grants and an extension that has no global scope, the result is one nullptr entry and
  // not an empty vector.
  EXPECT_EQ(scope_lists_for_call(table, nullptr, "other"), (std::vector<const access::ScopeLists*>{nullptr}));
}

// " with <program>" is appended whenever a program is given, even an empty one. An empty target
// therefore leaves two spaces: "open path  with ".
TEST(OpenerScope, RefusalTextsRepeatTheTargetAndTheProgram) {
  EXPECT_EQ(refusal_text(TargetKind::Url, "HTTPS://x", none()), "Not allowed to open url HTTPS://x");
  EXPECT_EQ(refusal_text(TargetKind::Url, "https://x", "inAppBrowser"),
            "Not allowed to open url https://x with inAppBrowser");
  EXPECT_EQ(refusal_text(TargetKind::Path, "C:\\a b", none()), "Not allowed to open path C:\\a b");
  EXPECT_EQ(refusal_text(TargetKind::Path, "", ""), "Not allowed to open path  with ");
}

}  // namespace
}  // namespace velomarch::opener
