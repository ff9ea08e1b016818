// Page-side behaviour that needs no native answer beyond recording the call: channel ordering,
// event dispatch and un-listening, drag regions and link interception.
#include <gtest/gtest.h>

#include "support/bridge_page.hpp"

namespace velomarch::browser_test {
namespace {

// One delivery scenario: envelopes fed to a channel in arrival order, the messages its handler
// should see in order, and whether the channel's callback should be removed afterwards.
struct ChannelCase {
  const char* name;
  const char* deliveries;  // JSON list of envelopes, in arrival order
  const char* received;    // what onmessage saw, in order
  bool closed;             // whether the channel's callback is gone afterwards
};

class ChannelDelivery : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelDelivery, HandsMessagesOnInIndexOrder) {
  const ChannelCase& c = GetParam();
  BridgePage page;
  page.load();
  // Feeds each envelope to the channel's callback id in the listed order. Returns what onmessage
  // saw and whether the callback is still registered, which the expectation pairs with !closed.
  EXPECT_EQ(page.eval(std::string("(() => { const seen = [];"
                                  "  const channel = new __SHELL__.core.Channel((m) => seen.push(m));"
                                  "  for (const e of ") +
                      c.deliveries +
                      ") __SHELL_INTERNALS__.runCallback(channel.id, e);"
                      "  return [seen, __SHELL_INTERNALS__.callbacks.has(channel.id)]; })()"),
            (json::array{json::parse(c.received), !c.closed}));
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ChannelDelivery,
    ::testing::Values(
        ChannelCase{"InOrder", R"([{"message":"a","index":0},{"message":"b","index":1}])", R"(["a","b"])", false},
        ChannelCase{"Shuffled", R"([{"message":"b","index":1},{"message":"a","index":0},{"message":"c","index":2}])",
                    R"(["a","b","c"])", false},
        ChannelCase{"EndInOrder", R"([{"message":"a","index":0},{"end":true,"index":1}])", R"(["a"])", true},
        ChannelCase{"EndBeforeLastMessage",
                    R"([{"message":"a","index":0},{"end":true,"index":2},{"message":"b","index":1}])", R"(["a","b"])",
                    true},
        ChannelCase{"EndWaitsForAGap", R"([{"end":true,"index":2},{"message":"b","index":1}])", "[]", false},
        ChannelCase{"EmptyChannelEnds", R"([{"end":true,"index":0}])", "[]", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventDispatch, RunsListenersInTheOrderOfTheIdsAndSkipsUnknownOnes) {
  BridgePage page;
  page.load();
  // Two page callbacks are registered. transformCallback returns numeric ids, stored on window as
  // h1 and h2 and read back below to register them under event ids 1 and 2.
  page.eval(
      "window.seen = []; window.h1 = __SHELL_INTERNALS__.transformCallback((e) => seen.push(['one', e.id, e.payload]));"
      "window.h2 = __SHELL_INTERNALS__.transformCallback((e) => seen.push(['two', e.id, e.payload])); true");
  const auto h1 = page.eval("h1").to_number<std::uint32_t>();
  const auto h2 = page.eval("h2").to_number<std::uint32_t>();
  page.eval(listen_registry_script("app:ping", 1, json::parse(R"({"kind":"Any"})"), h1));
  page.eval(listen_registry_script("app:ping", 2, json::parse(R"({"kind":"Window","label":"main"})"), h2));
  // Dispatches one app:ping with the listener id list [2, 99, 1]. Handlers run in that list's
  // order, so 2 runs before 1, and 99, which has no entry, is skipped.
  const std::string dispatch =
      "(function () { const fn = window['__internal_unstable_listeners_function_id__']; "
      "fn && fn({event: 'app:ping', payload: {\"n\":1}}, [2, 99, 1]) })()";
  page.eval(dispatch);
  EXPECT_EQ(page.eval("seen"), json::parse(R"([["two",2,{"n":1}],["one",1,{"n":1}]])"));
  // The registry keeps the target each listener was registered with, here the "main" window target
  // for event id 2.
  EXPECT_EQ(page.eval("__internal_unstable_listeners_object_id__['app:ping'][2].target"),
            json::parse(R"({"kind":"Window","label":"main"})"));
  // Un-listening on the page side drops the handler; the entry stays and dispatch then warns.
  page.eval(
      "__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener('app:ping', 2); "
      "__SHELL_EVENT_PLUGIN_INTERNALS__.unregisterListener('no-such-event', 1); true");
  page.eval("seen.length = 0; true");
  page.eval(dispatch);
  EXPECT_EQ(page.eval("seen"), json::parse(R"([["one",1,{"n":1}]])"));
  // Dispatching to id 2 after its handler was dropped logs a warning naming h2's callback id. The
  // test polls because console messages may arrive later.
  EXPECT_TRUE(wait_for([&] { return page.console_has("warning", std::to_string(h2)); }));
  // An event nobody registered is ignored.
  page.eval("window['__internal_unstable_listeners_function_id__']({event: 'other', payload: null}, [1]); true");
}

TEST(EventApi, ListenAndUnlistenSendTheEventCommands) {
  BridgePage page;
  // The listen command is answered with 7. That value becomes the event id the unlisten call must
  // send.
  page.native().answer = [](const SeenCall& call) -> std::optional<wire::CallOutcome> {
    if (call.cmd == "plugin%3Aevent%7Clisten") return wire::CallOutcome::ok_json("7");
    return wire::CallOutcome::ok_json("null");
  };
  page.load();
  // window.stop holds the promise listen returns; the next eval calls the unlisten function it
  // resolves to.
  page.eval("window.stop = __SHELL__.event.listen('shell://resize', () => {}); true");
  page.eval("window.stop.then((stop) => stop())");
  const SeenCall* listen = page.native().last("plugin%3Aevent%7Clisten");
  ASSERT_NE(listen, nullptr);
  const json::object& args = listen->payload.as_object();
  EXPECT_EQ(args.at("event"), json::value("shell://resize"));
  EXPECT_EQ(args.at("target"), json::parse(R"({"kind":"Any"})"));
  // The handler is sent as a number, a callback id, not as channel text.
  EXPECT_TRUE(args.at("handler").is_number());
  const SeenCall* unlisten = page.native().last("plugin%3Aevent%7Cunlisten");
  ASSERT_NE(unlisten, nullptr);
  EXPECT_EQ(unlisten->payload, json::parse(R"({"event":"shell://resize","eventId":7})"));

  page.eval("__SHELL__.event.listen('x', () => {}, { target: 'main' })");
  // A string target passed in the options becomes {"kind":"AnyLabel","label":"main"}, the same
  // shape emitTo uses below.
  EXPECT_EQ(page.native().last("plugin%3Aevent%7Clisten")->payload.at("target"),
            json::parse(R"({"kind":"AnyLabel","label":"main"})"));
  page.eval("__SHELL__.event.emitTo('main', 'y', { a: 1 })");
  EXPECT_EQ(page.native().last("plugin%3Aevent%7Cemit_to")->payload,
            json::parse(R"({"target":{"kind":"AnyLabel","label":"main"},"event":"y","payload":{"a":1}})"));
}

// Markup covering each drag-region rule: "deep" regions, a "true" region, an empty attribute, a
// nested "false" and a nested unrecognised value. It also includes descendants that count as
// interactive (button, link, role="tab", non-negative tabindex, contenteditable), their
// non-interactive counterparts, SVG content and a button marked "true" itself.
constexpr const char* kDragPage = R"HTML(
<div id="deep" data-shell-drag-region="deep"><button id="deep-button">b</button><span id="deep-span">s</span></div>
<div id="flat" data-shell-drag-region="true"><span id="flat-span">s</span></div>
<div id="empty" data-shell-drag-region=""></div>
<div data-shell-drag-region="deep"><div id="off" data-shell-drag-region="false"><span id="off-span">s</span></div></div>
<div data-shell-drag-region="deep"><div data-shell-drag-region="maybe"><span id="other-span">s</span></div></div>
<div data-shell-drag-region="deep"><a id="link" href="#">l</a><div role="tab"><span id="tab-span">t</span></div>
  <div tabindex="0" id="tabbable">t</div><div tabindex="-1" id="untabbable">u</div>
  <div contenteditable id="editable">e</div><div contenteditable="false" id="not-editable">n</div>
  <svg id="svg"><rect width="5" height="5" id="rect"></rect></svg></div>
<div data-shell-drag-region="deep"><button data-shell-drag-region="true" id="marked-button">b</button></div>
<span id="plain">p</span>
)HTML";

// One press: the target element id, the MouseEvent detail (click count), the mouse button, and the
// command the press should send.
struct DragCase {
  const char* target;
  int detail;
  int button;
  const char* command;  // "" when the press is left alone
};

class DragRegion : public ::testing::TestWithParam<DragCase> {};

TEST_P(DragRegion, DecidesFromTheNearestElementThatSaysAnything) {
  const DragCase& c = GetParam();
  BridgePage page({}, kDragPage);
  page.load();
  // dispatchEvent answers false exactly when the script took the press (and prevented its default).
  const json::value untouched =
      page.eval(std::string("document.getElementById('") + c.target + "').dispatchEvent(new MouseEvent('mousedown', " +
                "{ bubbles: true, composed: true, cancelable: true, button: " + std::to_string(c.button) +
                ", detail: " + std::to_string(c.detail) + " }))");
  // Expects the event to be left alone exactly when no command is expected. For example, deep-span
  // with detail 1 and button 0 must be taken and must send start_dragging.
  EXPECT_EQ(untouched, json::value(*c.command == '\0'));
  if (*c.command != '\0') {
    // Polls because the command may be recorded after dispatchEvent returns. The check then looks
    // only at the last recorded call.
    ASSERT_TRUE(wait_for([&] { return !page.native().calls.empty(); }));
    EXPECT_EQ(page.native().calls.back().cmd, c.command);
  }
}

constexpr const char* kDrag = "plugin%3Awindow%7Cstart_dragging";
constexpr const char* kToggle = "plugin%3Awindow%7Cinternal_toggle_maximize";

// "deep" covers descendants unless they are interactive, while "true" (flat) covers only the
// marked element, not its span. A second press (detail 2) toggles maximize, a third press does
// nothing, and button 2 does nothing. A "false" descendant switches the region off. "maybe"
// decides nothing, so the outer "deep" still applies to other-span. Elements with tabindex="-1" or
// contenteditable="false", and SVG shapes, still drag. A button marked "true" drags despite being
// interactive.
INSTANTIATE_TEST_SUITE_P(Presses, DragRegion,
                         ::testing::Values(DragCase{"deep", 1, 0, kDrag}, DragCase{"deep-span", 1, 0, kDrag},
                                           DragCase{"deep-span", 2, 0, kToggle}, DragCase{"deep-span", 3, 0, ""},
                                           DragCase{"deep-span", 1, 2, ""}, DragCase{"deep-button", 1, 0, ""},
                                           DragCase{"flat", 1, 0, kDrag}, DragCase{"flat-span", 1, 0, ""},
                                           DragCase{"empty", 2, 0, kToggle}, DragCase{"off-span", 1, 0, ""},
                                           DragCase{"other-span", 1, 0, kDrag}, DragCase{"link", 1, 0, ""},
                                           DragCase{"tab-span", 1, 0, ""}, DragCase{"tabbable", 1, 0, ""},
                                           DragCase{"untabbable", 1, 0, kDrag}, DragCase{"editable", 1, 0, ""},
                                           DragCase{"not-editable", 1, 0, kDrag}, DragCase{"rect", 1, 0, kDrag},
                                           DragCase{"marked-button", 1, 0, kDrag}, DragCase{"plain", 1, 0, ""}),
                         [](const auto& info) {
                           // For example, "deep-span", detail 1, button 0 becomes "deep_span_1_0"
                           // once the hyphen is replaced.
                           std::string name = std::string(info.param.target) + "_" + std::to_string(info.param.detail) +
                                              "_" + std::to_string(info.param.button);
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

// Links differing in target, scheme, href presence and nesting, used to check which clicks leave
// the app through open_url.
constexpr const char* kLinkPage = R"HTML(
<a id="blank" href="https://Example.COM/x" target="_blank">b</a>
<a id="same" href="https://example.com/y">s</a>
<a id="mail" href="mailto:a@example.com" target="_blank">m</a>
<a id="ftp" href="ftp://example.com/" target="_blank">f</a>
<a id="nohref" target="_blank">n</a>
<a id="inner" href="tel:123" target="_blank"><span id="inner-span">i</span></a>
)HTML";

// One click: the element clicked, text spliced into the MouseEvent init after "button: 0" (so it
// must start with a comma when non-empty), and the URL expected at open_url.
struct LinkCase {
  const char* target;
  const char* modifiers;  // extra MouseEvent init members
  const char* url;        // what open_url receives; "" when the click stays with the webview
};

class LinkClick : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkClick, LeavesTheAppOnlyForBlankTargetsOrModifiers) {
  const LinkCase& c = GetParam();
  BridgePage page({}, kLinkPage);
  page.load();
  // Clicks that stay would navigate the test page away; a later listener stops that.
  page.eval(
      "window.addEventListener('click', (e) => { window.lastPrevented = e.defaultPrevented; e.preventDefault(); }); "
      "true");
  page.eval(std::string("document.getElementById('") + c.target + "').dispatchEvent(new MouseEvent('click', " +
            "{ bubbles: true, composed: true, cancelable: true, button: 0" + c.modifiers + " })); true");
  // A prevented default is expected exactly when a URL should go to open_url.
  EXPECT_EQ(page.eval("window.lastPrevented"), json::value(*c.url != '\0'));
  if (*c.url != '\0') {
    ASSERT_TRUE(wait_for([&] { return !page.native().calls.empty(); }));
    EXPECT_EQ(page.native().calls.back().cmd, "plugin%3Aopener%7Copen_url");
    // The payload carries only the url key, with no "with" member.
    EXPECT_EQ(page.native().calls.back().payload, (json::object{{"url", c.url}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Clicks, LinkClick,
                         ::testing::Values(LinkCase{"blank", "", "https://example.com/x"}, LinkCase{"same", "", ""},
                                           LinkCase{"same", ", ctrlKey: true", "https://example.com/y"},
                                           LinkCase{"same", ", shiftKey: true", "https://example.com/y"},
                                           LinkCase{"blank", ", altKey: true", ""},
                                           LinkCase{"blank", ", metaKey: true", ""},
                                           LinkCase{"mail", "", "mailto:a@example.com"}, LinkCase{"ftp", "", ""},
                                           LinkCase{"nohref", "", ""}, LinkCase{"inner-span", "", "tel:123"}),
                         [](const auto& info) {
                           // Names use the case index because targets repeat. For example, the
                           // third case becomes "same_2".
                           std::string name = std::string(info.param.target) + "_" + std::to_string(info.index);
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace velomarch::browser_test
