// The event-name rule, listener targets on the wire, and which emits reach which listeners.
#include <gtest/gtest.h>

#include <string>

#include "bridge/event_bus.hpp"
#include "bridge/event_name.hpp"
#include "bridge/listener_target.hpp"
#include "case_name.hpp"

namespace velomarch::bridge {
namespace {

// One name and whether the rule accepts it. The same flag is expected from is_valid_event_name and
// from EventNameArg.
struct NameCase {
  std::string name;
  bool valid;
};

class EventName : public ::testing::TestWithParam<NameCase> {};

// Three entry points must agree on each name: the predicate, the argument converter with its
// page-facing message, and check_native_event_name, whose message is checked only for rejected
// names.
TEST_P(EventName, LettersDigitsAndFourMarksOnly) {
  EXPECT_EQ(is_valid_event_name(GetParam().name), GetParam().valid);
  const json::value arg = json::string(GetParam().name);
  auto converted = EventNameArg{}(arg);
  EXPECT_EQ(converted.ok(), GetParam().valid);
  if (!GetParam().valid) {
    EXPECT_EQ(converted.error(), "Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.");
    // The native message ends with the rejected name itself, so each invalid case gives a
    // different text.
    EXPECT_EQ(check_native_event_name(GetParam().name).error(),
              "only alphanumeric, '-', '/', ':', '_' permitted for event names: " + GetParam().name);
  }
}

// The empty name passes, because the rule limits which characters may appear, not how many.
// Letters and digits beyond ASCII pass, as the commented cases show. Whitespace, other punctuation
// and a byte that is no valid character fail. The name lands between single quotes in the delivery
// script (see the last test), where a `'`, a `\` or a line break would end or break the string.
INSTANTIATE_TEST_SUITE_P(Cases, EventName,
                         ::testing::Values(NameCase{"", true}, NameCase{"click", true},
                                           NameCase{"shell://close-requested", true}, NameCase{"a-b/c:d_e", true},
                                           NameCase{"Zahl9", true},
                                           NameCase{"\xc3\xa9v\xc3\xa9nement", true},   // événement
                                           NameCase{"\xe5\x90\x8d\xe5\x89\x8d", true},  // 名前
                                           NameCase{"\xd9\xa3\xd9\xa4", true},          // Arabic-Indic digits
                                           NameCase{"\xce\xa9mega", true},              // Ωmega
                                           NameCase{"a b", false}, NameCase{"a.b", false}, NameCase{"a'b", false},
                                           NameCase{"a\\b", false}, NameCase{"a\nb", false},
                                           NameCase{"emoji\xf0\x9f\x98\x80", false}, NameCase{"bad\xff", false},
                                           NameCase{"a\xe2\x80\xa8"
                                                    "b",
                                                    false},  // line separator
                                           NameCase{"x;alert(1)", false}),
                         case_names::by([](const NameCase& c) { return c.name; }));

// Non-string JSON fails on its type before the character rule runs, so the failure text is a type
// message, not the name-rule text.
TEST(EventName, AnArgumentThatIsNoStringFailsAsAType) {
  EXPECT_EQ(EventNameArg{}(json::value(5)).error(), "invalid type: integer `5`, expected a string");
}

using Kind = ListenerTarget::Kind;

// Success and failure share one column, because the test compares a single string either way.
struct TargetCase {
  std::string json_text;
  std::string expected;  // the normalised JSON, or the failure text
};

class TargetArgument : public ::testing::TestWithParam<TargetCase> {};

TEST_P(TargetArgument, IsInternallyTaggedByKind) {
  auto target = ListenerTargetArg{}(json::parse(GetParam().json_text));
  // A success is compared after to_json and serialize, so the expected text shows the key order
  // and any dropped fields. A failure is compared by its error text.
  EXPECT_EQ(target.ok() ? json::serialize(to_json(*target)) : target.error(), GetParam().expected);
}

// Normalisation writes `kind` first and drops a `label` sent with Any. Labelled kinds need a
// string `label`. Kind names are case-sensitive, and a bare string is not a target at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetArgument,
    ::testing::Values(
        TargetCase{R"({"kind":"Any"})", R"({"kind":"Any"})"},
        TargetCase{R"({"kind":"Any","label":"ignored"})", R"({"kind":"Any"})"},
        TargetCase{R"({"kind":"App"})", R"({"kind":"App"})"},
        TargetCase{R"({"label":"main","kind":"AnyLabel"})", R"({"kind":"AnyLabel","label":"main"})"},
        TargetCase{R"({"kind":"Window","label":"main"})", R"({"kind":"Window","label":"main"})"},
        TargetCase{R"({"kind":"Webview","label":"w"})", R"({"kind":"Webview","label":"w"})"},
        TargetCase{R"({"kind":"WebviewWindow","label":"w"})", R"({"kind":"WebviewWindow","label":"w"})"},
        TargetCase{R"({})", "missing field `kind`"}, TargetCase{R"({"kind":"Window"})", "missing field `label`"},
        TargetCase{R"({"kind":"Window","label":1})", "invalid type: integer `1`, expected a string"},
        TargetCase{R"({"kind":"window","label":"main"})",
                   "unknown variant `window`, expected one of `Any`, `AnyLabel`, `App`, `Window`, `Webview`, "
                   "`WebviewWindow`"},
        TargetCase{R"({"kind":3})", "invalid type: integer `3`, expected variant identifier"},
        TargetCase{R"("main")", R"(invalid type: string "main", expected internally tagged enum ListenerTarget)"}),
    case_names::by([](const TargetCase& c) { return c.json_text; }));

// emitted_to is the target an emit names. listener is the target a page registered with.
struct ReachCase {
  ListenerTarget emitted_to;
  ListenerTarget listener;
  bool reaches;
};

class Reach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(Reach, EmitsReachTheirOwnTargetAndAnyListeners) {
  // reaches takes the emit's target first and the listener's target second.
  EXPECT_EQ(reaches(GetParam().emitted_to, GetParam().listener), GetParam().reaches);
}

// Any and App carry an empty label. Every labelled target except kWindowOther uses `main`, so in
// most cases only the kind varies.
const ListenerTarget kAny{Kind::Any, ""}, kApp{Kind::App, ""}, kAnyLabelMain{Kind::AnyLabel, "main"},
    kWindowMain{Kind::Window, "main"}, kWebviewMain{Kind::Webview, "main"},
    kWebviewWindowMain{Kind::WebviewWindow, "main"}, kWindowOther{Kind::Window, "other"};

std::string target_name(const ListenerTarget& t) {
  constexpr const char* kKinds[] = {"Any", "AnyLabel", "App", "Window", "Webview", "WebviewWindow"};
  // kKinds is indexed by the kind's integer value, so it must list the kinds in the enum's
  // declaration order. An empty label adds no space: kApp gives `App` and kWindowMain gives
  // `Window main`.
  return std::string(kKinds[static_cast<int>(t.kind)]) + (t.label.empty() ? "" : " ") + t.label;
}

// Each case name reads as the emit's target, then `to`, then the listener's target, for example
// `Window main to App`.
INSTANTIATE_TEST_SUITE_P(
    Cases, Reach,
    ::testing::Values(
        // A plain emit reaches every listener; an Any listener hears every emit.
        ReachCase{kAny, kApp, true}, ReachCase{kAny, kWindowOther, true}, ReachCase{kApp, kAny, true},
        ReachCase{kWindowOther, kAny, true},
        // Every target reaches listeners registered with that same target.
        ReachCase{kApp, kApp, true}, ReachCase{kAnyLabelMain, kAnyLabelMain, true},
        ReachCase{kWindowMain, kWindowMain, true}, ReachCase{kWebviewMain, kWebviewMain, true},
        ReachCase{kWebviewWindowMain, kWebviewWindowMain, true},
        // Labels must agree; App meets only App.
        ReachCase{kWindowMain, kWindowOther, false}, ReachCase{kApp, kWindowMain, false},
        ReachCase{kWindowMain, kApp, false},
        // AnyLabel and WebviewWindow meet every labelled kind of their label; Window and Webview do not meet.
        ReachCase{kAnyLabelMain, kWebviewMain, true}, ReachCase{kWindowMain, kAnyLabelMain, true},
        ReachCase{kWindowMain, kWebviewWindowMain, true}, ReachCase{kWebviewWindowMain, kWebviewMain, true},
        ReachCase{kWindowMain, kWebviewMain, false}, ReachCase{kWebviewMain, kWindowMain, false}),
    case_names::by([](const ReachCase& c) { return target_name(c.emitted_to) + " to " + target_name(c.listener); }));

TEST(EventScript, NamesTheDispatchFunctionTheEventThePayloadAndTheIds) {
  // The payload goes in as raw JSON text without quotes. The ids keep the order they were given
  // and are joined without spaces, so {3, 1} becomes [3,1].
  EXPECT_EQ(event_delivery_script("shell://resize", R"({"width":1,"height":2})", {3, 1}),
            "(function () { const fn = window['__internal_unstable_listeners_function_id__']; "
            R"(fn && fn({event: 'shell://resize', payload: {"width":1,"height":2}}, [3,1]) })())");
}

}  // namespace
}  // namespace velomarch::bridge
