// Where a call comes from: the three local rules, and everything else remote.
#include <gtest/gtest.h>

#include "access/page_origin.hpp"
#include "access/permission_check.hpp"
#include "case_name.hpp"

namespace velomarch::access {
namespace {

// page and frontend are parsed per case, with a null frontend meaning no frontend address.
// protocols are the custom names whose .localhost hosts may count as local. local is the expected
// kind.
struct OriginCase {
  const char* page;
  const char* frontend;  // nullptr: none
  std::vector<std::string> protocols;
  bool local;
};

// Printed by gtest on failure.
std::ostream& operator<<(std::ostream& os, const OriginCase& c) {
  return os << c.page << " vs " << (c.frontend ? c.frontend : "(no frontend)");
}

class Classify : public ::testing::TestWithParam<OriginCase> {};

// The kind must match the expectation, and the origin must carry the page URL unchanged whichever
// kind is chosen.
TEST_P(Classify, LocalOrRemote) {
  const auto& c = GetParam();
  const auto page = Url::parse(c.page);
  ASSERT_TRUE(page);
  OriginRules rules{c.frontend ? Url::parse(c.frontend) : std::nullopt, c.protocols};
  const CallOrigin origin = classify_origin(*page, rules);
  EXPECT_EQ(origin.kind, c.local ? CallOrigin::Kind::Local : CallOrigin::Kind::Remote);
  EXPECT_EQ(origin.url, *page);
}

constexpr const char* kServicePage = "https://app.velomarch.com/";

// The page, and the frontend address when it is not the service's.
std::string origin_case_name(const OriginCase& c) {
  std::string name = c.page;
  if (!c.frontend) return name + " without frontend";
  return std::string_view(c.frontend) == kServicePage ? name : name + " for " + c.frontend;
}

// shell.localhost is local over http or https only at the scheme's default port, written or
// implied. So http with port 443 is remote even though 443 is https's default. The ws scheme and
// any subdomain are remote.
INSTANTIATE_TEST_SUITE_P(ShellAddress, Classify,
                         ::testing::Values(OriginCase{"http://shell.localhost/", kServicePage, {}, true},
                                           OriginCase{"https://shell.localhost/", kServicePage, {}, true},
                                           OriginCase{"https://shell.localhost:443/a?b", kServicePage, {}, true},
                                           OriginCase{"http://shell.localhost:80/", kServicePage, {}, true},
                                           // Another port is some other listener on this machine.
                                           OriginCase{"https://shell.localhost:9999/a?b", kServicePage, {}, false},
                                           OriginCase{"http://shell.localhost:443/", kServicePage, {}, false},
                                           OriginCase{"http://shell.localhost:8080/", nullptr, {}, false},
                                           OriginCase{"ws://shell.localhost/", kServicePage, {}, false},
                                           OriginCase{"http://x.shell.localhost/", kServicePage, {}, false}),
                         case_names::by(origin_case_name));

// The page is local when its scheme, host and port equal the frontend's. Host case and a written
// default port do not matter, and neither do path, query, fragment or userinfo. A parent domain, a
// subdomain, or another scheme or port is remote. A development frontend such as localhost:5173
// admits only that exact port.
INSTANTIATE_TEST_SUITE_P(Frontend, Classify,
                         ::testing::Values(OriginCase{"https://app.velomarch.com/", kServicePage, {}, true},
                                           OriginCase{"https://app.velomarch.com/a/b?c=d#e", kServicePage, {}, true},
                                           OriginCase{"https://u:p@app.velomarch.com:443/", kServicePage, {}, true},
                                           OriginCase{"https://APP.velomarch.com/", kServicePage, {}, true},
                                           OriginCase{"http://app.velomarch.com/", kServicePage, {}, false},
                                           OriginCase{"https://app.velomarch.com:8443/", kServicePage, {}, false},
                                           OriginCase{"https://velomarch.com/", kServicePage, {}, false},
                                           OriginCase{"https://x.app.velomarch.com/", kServicePage, {}, false},
                                           OriginCase{"http://localhost:5173/", "http://localhost:5173/", {}, true},
                                           OriginCase{"http://localhost:5174/", "http://localhost:5173/", {}, false},
                                           // Without a frontend address the shell's address stands in.
                                           OriginCase{"https://app.velomarch.com/", nullptr, {}, false},
                                           OriginCase{"http://shell.localhost/", nullptr, {}, true}),
                         case_names::by(origin_case_name));

// "<name>.localhost" is local only when the name is listed and the port is the scheme's default.
// So https on port 80 is remote. Deeper subdomains, suffixed domains, the "ipc:" scheme, and bare
// or dot-prefixed localhost stay remote, even when an empty name is listed.
INSTANTIATE_TEST_SUITE_P(CustomProtocols, Classify,
                         ::testing::Values(OriginCase{"http://ipc.localhost/", kServicePage, {"ipc"}, true},
                                           OriginCase{"https://ipc.localhost/x", kServicePage, {"ipc"}, true},
                                           OriginCase{"http://ipc.localhost:80/", kServicePage, {"ipc"}, true},
                                           OriginCase{"http://ipc.localhost:1234/", kServicePage, {"ipc"}, false},
                                           OriginCase{"http://ipc.localhost:8080/", kServicePage, {"ipc"}, false},
                                           OriginCase{"https://ipc.localhost:80/", kServicePage, {"ipc"}, false},
                                           OriginCase{"http://ipc.localhost/", kServicePage, {}, false},
                                           OriginCase{"http://foo.localhost/", kServicePage, {"ipc", "shell"}, false},
                                           OriginCase{"http://a.ipc.localhost/", kServicePage, {"ipc"}, false},
                                           OriginCase{"http://ipc.localhost.example/", kServicePage, {"ipc"}, false},
                                           OriginCase{"ipc://localhost/", kServicePage, {"ipc"}, false},
                                           OriginCase{"http://localhost/", kServicePage, {"ipc", ""}, false},
                                           OriginCase{"http://.localhost/", kServicePage, {"ipc"}, false}),
                         case_names::by(origin_case_name));

// Opaque schemes, file pages and loopback IP hosts are remote when they are not the frontend.
INSTANTIATE_TEST_SUITE_P(Elsewhere, Classify,
                         ::testing::Values(OriginCase{"about:blank", kServicePage, {"ipc"}, false},
                                           OriginCase{"data:text/html,hi", kServicePage, {"ipc"}, false},
                                           OriginCase{"file:///C:/x.html", kServicePage, {"ipc"}, false},
                                           OriginCase{"https://127.0.0.1/", kServicePage, {"ipc"}, false},
                                           OriginCase{"https://[::1]/", kServicePage, {"ipc"}, false}),
                         case_names::by(origin_case_name));

// A host whose first labels look like an address names another host than that address.
INSTANTIATE_TEST_SUITE_P(NumericHosts, Classify,
                         ::testing::Values(OriginCase{"https://1.2.3.4.evil.com/", "https://1.2.3.4/", {}, false},
                                           OriginCase{"https://1.2.3.4.evil.com:443/", "https://1.2.3.4/", {}, false},
                                           OriginCase{"https://1.2.3.4/", "https://1.2.3.4.evil.com/", {}, false},
                                           OriginCase{"https://1.2.3.4:8443/", "https://1.2.3.4/", {}, false},
                                           OriginCase{
                                               "https://1.2.3.4.evil.com:443/", "https://1.2.3.4.evil.com/", {}, true},
                                           OriginCase{"https://1.2.3.4/", "https://1.2.3.4/", {}, true},
                                           OriginCase{"https://0x7f.1/", "https://127.0.0.1/", {}, true},
                                           OriginCase{"https://[::1]/", "https://[::1]:443/", {}, true},
                                           OriginCase{"http://1.2.3.4.localhost/", kServicePage, {"1.2.3.4"}, true}),
                         case_names::by(origin_case_name));

// Each parameter is a URL string that must parse.
class PageOrigin : public ::testing::TestWithParam<const char*> {};

// The quick reading must agree with the full parser on every URL the webview can report.
TEST_P(PageOrigin, AgreesWithTheUrlParser) {
  const auto url = Url::parse(GetParam());
  ASSERT_TRUE(url) << GetParam();
  // page_origin is compared with Url::origin field by field on scheme, host and port.
  const Origin fast = page_origin(*url);
  const Origin full = url->origin();
  EXPECT_EQ(fast.scheme, full.scheme);
  EXPECT_EQ(fast.host, full.host);
  EXPECT_EQ(fast.port, full.port);
}

// The inputs cover upper-case schemes and hosts, empty, zero-padded, zero and maximum ports,
// userinfo and percent-encoding, IPv6 and numeric hosts in several spellings, a trailing-dot host,
// and opaque schemes such as about, data, mailto and blob. They also include file URLs and a URL
// with no host.
INSTANTIATE_TEST_SUITE_P(
    Urls, PageOrigin,
    ::testing::Values("https://app.velomarch.com/", "HTTPS://APP.Velomarch.COM/a", "https://app.velomarch.com:8443/x",
                      "https://app.velomarch.com:/x", "https://app.velomarch.com:0443/", "http://u:p@host:81/?q#f",
                      "http://a%40b@host/", "http://shell.localhost", "https://ipc.localhost?x", "http://h#frag",
                      "https://%61pp.velomarch.com/", "http://[::1]:8080/", "http://[FE80::1]/", "http://127.0.0.1/",
                      "http://host:65535/", "http://host:0/", "about:blank", "data:text/html,x", "file:///C:/x.html",
                      "file://server/share", "mailto:a@b.c", "custom-scheme://Thing/",
                      "blob:https://app.velomarch.com/uuid", "https:///nohost", "ws://h:80/", "https://1.2.3.4/",
                      "https://1.2.3.4:8443/", "https://1.2.3.4.evil.com/", "https://1.2.3.4.evil.com:443/",
                      "https://0x7f.1/", "https://[::1]/", "https://1.2.3.4./", "https://u@1.2.3.4.evil.com:0443/"),
    case_names::by_text());

}  // namespace
}  // namespace velomarch::access
