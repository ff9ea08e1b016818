/*
 * Checks the window record: the defaults of a plain WindowRecord, the four fields
 * main_window_record() sets differently, and how resolve_page_address turns a page address into
 * the URL a window opens. The resolution cases vary the address, whether https is requested and
 * whether a frontend URL exists, while PageAddress::from_text picks each address's kind from its
 * scheme.
 */
#include "config/window_record.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

namespace velomarch {
namespace {

TEST(WindowRecord, DefaultsOfTheRecord) {
  const WindowRecord d;
  EXPECT_EQ(d.label, "main");
  EXPECT_EQ(d.url.kind, PageAddress::Kind::AppPath);
  EXPECT_EQ(d.url.text, "index.html");
  EXPECT_EQ(d.width, 800);
  EXPECT_EQ(d.height, 600);
  EXPECT_EQ(d.title, "Shell App");
  EXPECT_FALSE(d.user_agent);
}

TEST(WindowRecord, ThisBuildChangesOnlyTitleSizeAndUserAgent) {
  const WindowRecord w = main_window_record();
  EXPECT_EQ(w.title, "VELOMARCH APP");
  EXPECT_EQ(w.width, 1024);
  EXPECT_EQ(w.height, 768);
  EXPECT_EQ(w.user_agent, "VeloMarch-App");

  WindowRecord rest = w;  // with the four changes undone, every field something reads is a default
  const WindowRecord d;
  // Comma operators put the four resets into one statement, after which the remaining fields can
  // be compared with the defaults.
  rest.title = d.title, rest.width = d.width, rest.height = d.height, rest.user_agent = d.user_agent;
  EXPECT_EQ(rest.label, d.label);
  EXPECT_TRUE(rest.create && rest.drag_drop_enabled && rest.resizable && rest.maximizable && rest.minimizable &&
              rest.closable && rest.focus && rest.visible && rest.decorations && rest.general_autofill_enabled);
  EXPECT_FALSE(rest.maximized || rest.always_on_top || rest.skip_taskbar || rest.incognito ||
               rest.zoom_hotkeys_enabled || rest.browser_extensions_enabled || rest.use_https_scheme ||
               rest.javascript_disabled);
  // These optional fields are all unset in the main record.
  EXPECT_FALSE(rest.x || rest.y || rest.window_classname || rest.theme || rest.additional_browser_args ||
               rest.proxy_url || rest.devtools || rest.data_directory);
}

// An address, the two switches passed to resolve_page_address, and the URL text expected back.
struct AddressCase {
  const char* address;
  bool use_https;
  bool with_frontend;
  const char* expected;
};

class PageAddressResolution : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PageAddressResolution, OpensTheExpectedUrl) {
  const auto& c = GetParam();
  std::optional<Url> frontend;
  // With a frontend, app paths resolve against it; without one they fall back to shell.localhost,
  // over http or, with use_https, over https.
  if (c.with_frontend) frontend = Url::parse("https://app.velomarch.com/");
  EXPECT_EQ(resolve_page_address(PageAddress::from_text(c.address), c.use_https, frontend).text(), c.expected);
}

// index.html against the frontend maps to the root /, while index.htm and /index.html keep their
// paths and Index.html shows the match is case-sensitive. Addresses that carry a scheme pass
// through unchanged, whatever use_https and the frontend are.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageAddressResolution,
    ::testing::Values(AddressCase{"index.html", false, true, "https://app.velomarch.com/"},
                      AddressCase{"index.htm", false, true, "https://app.velomarch.com/index.htm"},
                      AddressCase{"/index.html", false, true, "https://app.velomarch.com/index.html"},
                      AddressCase{"Index.html", false, true, "https://app.velomarch.com/Index.html"},
                      AddressCase{"sub/page?q=1", false, true, "https://app.velomarch.com/sub/page?q=1"},
                      AddressCase{"index.html", false, false, "http://shell.localhost/"},
                      AddressCase{"index.html", true, false, "https://shell.localhost/"},
                      AddressCase{"about.html", false, false, "http://shell.localhost/about.html"},
                      AddressCase{"https://other.example/x", false, true, "https://other.example/x"},
                      AddressCase{"http://other.example/", true, false, "http://other.example/"},
                      AddressCase{"mailto:someone@example.com", false, true, "mailto:someone@example.com"},
                      AddressCase{"custom://thing/path", false, true, "custom://thing/path"}),
    case_names::by([](const AddressCase& c) {
      // Appends the two flags to the address so rows that share an address still get distinct
      // names.
      return std::string(c.address) + (c.use_https ? " https" : "") + (c.with_frontend ? "" : " no frontend");
    }));

// Text without a scheme is an app path, https in any letter case is external, and a data: address
// counts as another scheme.
TEST(PageAddress, ClassifiesByScheme) {
  EXPECT_EQ(PageAddress::from_text("index.html").kind, PageAddress::Kind::AppPath);
  EXPECT_EQ(PageAddress::from_text("HTTPS://x.com/").kind, PageAddress::Kind::External);
  EXPECT_EQ(PageAddress::from_text("data:text/html,hi").kind, PageAddress::Kind::OtherScheme);
}

}  // namespace
}  // namespace velomarch
