/*
 * Checks Url parsing, normalised text, origins and resolution of references against tables of
 * input text and the exact result expected back. The parameterised suites run one row per case,
 * and each case is named by its own input through case_names::by, so a failing row shows the URL
 * that failed. The single tests cover text that must be rejected, opaque URLs whose empty path is
 * followed by a query or fragment, and references resolved against a base. Hosts of http, https
 * and ws that read as numbers come back in dotted decimal, while custom schemes keep the host
 * exactly as typed.
 */
#include "core/url.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

namespace velomarch {
namespace {

struct OriginCase {
  const char* url;
  Origin origin;
};

// Empty fixture; each TEST_P reads its row through GetParam().
class UrlOrigin : public ::testing::TestWithParam<OriginCase> {};

// ASSERT_TRUE ends the case before u is dereferenced when parsing fails, and streams the URL so
// the failing row is named.
TEST_P(UrlOrigin, FillsInTheDefaultPort) {
  auto u = Url::parse(GetParam().url);
  ASSERT_TRUE(u) << GetParam().url;
  EXPECT_EQ(u->origin(), GetParam().origin);
}

// The raw URL text becomes the case name handed to case_names::by.
std::string url_origin_case_name(const OriginCase& c) { return c.url; }

// A mixed-case scheme and host come out lower case, userinfo is dropped from the origin, and an
// explicit :443 reads the same as no port at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlOrigin,
    ::testing::Values(OriginCase{"https://app.velomarch.com/", {"https", "app.velomarch.com", 443}},
                      OriginCase{"https://app.velomarch.com:443/x?y#z", {"https", "app.velomarch.com", 443}},
                      OriginCase{"HTTP://App.Velomarch.COM:8080", {"http", "app.velomarch.com", 8080}},
                      OriginCase{"http://user:pw@ipc.localhost/a", {"http", "ipc.localhost", 80}},
                      OriginCase{"custom://thing/x", {"custom", "thing", std::nullopt}}),
    case_names::by(url_origin_case_name));

// A name whose first labels look like an address is still the whole name; a web URL's host that
// ends in a number is an IPv4 address in any form browsers accept, and means that address.
INSTANTIATE_TEST_SUITE_P(
    NumericHosts, UrlOrigin,
    ::testing::Values(OriginCase{"https://1.2.3.4/", {"https", "1.2.3.4", 443}},
                      OriginCase{"https://1.2.3.4:8443/", {"https", "1.2.3.4", 8443}},
                      OriginCase{"https://1.2.3.4.evil.com/", {"https", "1.2.3.4.evil.com", 443}},
                      OriginCase{"https://1.2.3.4.evil.com:443/", {"https", "1.2.3.4.evil.com", 443}},
                      OriginCase{"https://u:p@1.2.3.4.evil.com:81/?q", {"https", "1.2.3.4.evil.com", 81}},
                      OriginCase{"https://1.2.3.4.evil.com?q", {"https", "1.2.3.4.evil.com", 443}},
                      OriginCase{"https://1.2.3.4x/", {"https", "1.2.3.4x", 443}},
                      OriginCase{"https://[::1]/", {"https", "[::1]", 443}},
                      OriginCase{"https://[::1]:8443/", {"https", "[::1]", 8443}},
                      OriginCase{"https://0x7f.1/", {"https", "127.0.0.1", 443}},
                      OriginCase{"https://2130706433/", {"https", "127.0.0.1", 443}},
                      OriginCase{"https://0177.0.0.01:8443/", {"https", "127.0.0.1", 8443}},
                      OriginCase{"HTTPS://0X7F.0.0.1./", {"https", "127.0.0.1", 443}},
                      OriginCase{"https://%31.2.3.4/", {"https", "1.2.3.4", 443}},
                      OriginCase{"https://0x10/", {"https", "0.0.0.16", 443}},
                      // Hosts of other schemes are names whatever they look like.
                      OriginCase{"custom://0x7f.1/", {"custom", "0x7f.1", std::nullopt}},
                      OriginCase{"custom://1.2.3.4.x/", {"custom", "1.2.3.4.x", std::nullopt}}),
    case_names::by(url_origin_case_name));

// Empty text, relative paths, a missing scheme and a space inside the host each give an empty
// result rather than a Url.
TEST(Url, RejectsRelativeAndMalformedText) {
  for (const char* text : {"", "index.html", "/index.html", "://x", "http://exa mple.com/"})
    EXPECT_FALSE(Url::parse(text)) << text;
}

TEST(Url, RejectsAuthoritiesThatDoNotReadWhole) {
  for (const char* text :
       {// Numeric hosts that are no address.
        "https://1.2.3.4.5/", "https://256.0.0.1/", "https://1.2.3.08/", "https://0x100000000/", "https://1..2/",
        "https://a.0x10/",
        // Ports past 16 bits.
        "http://localhost:65536/", "http://localhost:73616/", "http://h:99999/", "http://h:4294967297/",
        // Text after the host or port that belongs to neither.
        "http://h:8a/", "http://[::1].x/", "http://[::1]x:80/", "http://a@b@host/", "http://h%/", "http://h%4/",
        "http://h^/"})
    EXPECT_FALSE(Url::parse(text)) << text;
}

// An empty path without authority followed by a query or fragment trips an assertion in Boost.URL
// 1.81 builds with assertions; these must read like any other URL.
TEST(Url, EmptyPathFollowedByMore) {
  // The lone ? after an empty opaque path is kept verbatim in text().
  EXPECT_EQ(Url::parse("a:?")->text(), "a:?");
  // Even here the scheme is lower-cased: A becomes a.
  EXPECT_EQ(Url::parse("A:#f")->text(), "a:#f");
  EXPECT_EQ(Url::parse("mailto:?to=x")->text(), "mailto:?to=x");
  // path() of this opaque URL is empty, not /.
  EXPECT_EQ(Url::parse("mailto:?to=x")->path(), "");
  // A space, a bare [ or a double quote after the scheme makes the whole text unreadable.
  for (const char* text : {"a: ", "a:[", "a:?#[", "a:\"x"}) EXPECT_FALSE(Url::parse(text)) << text;
  // An absolute reference ignores the base; its ./ segment is removed, leaving an empty path
  // before the #.
  EXPECT_EQ(Url::parse("http://h/")->resolve("mmm:./#")->text(), "mmm:#");
  EXPECT_EQ(Url::parse("http://h/")->resolve("A:#")->text(), "a:#");
  // A base with an opaque path cannot take a relative name like y, so resolve gives nothing.
  EXPECT_FALSE(Url::parse("a:?x")->resolve("y"));
  // The empty reference is refused against an opaque base as well.
  EXPECT_FALSE(Url::parse("a:#")->resolve(""));
  // Unreadable references fail resolve just as they fail parse; the first one holds an embedded
  // NUL, which is why it is built with an explicit length of 4.
  for (std::string_view reference : {std::string_view("O0:\0", 4), std::string_view("a: "), std::string_view("a:[")})
    EXPECT_FALSE(Url::parse("http:.79")->resolve(reference)) << reference;
}

TEST(Url, ReadsHostAndPathOfNamesThatBeginWithAnAddress) {
  // path() decodes percent-escapes (%20 becomes a space), while host() keeps the whole dotted name
  // even though it starts like an address.
  const auto u = Url::parse("https://1.2.3.4.evil.com/a%20b?c#d");
  ASSERT_TRUE(u);
  EXPECT_EQ(u->host(), "1.2.3.4.evil.com");
  EXPECT_EQ(u->path(), "/a b");
  EXPECT_EQ(u->scheme(), "https");
  // A custom scheme splits host and path the same way.
  EXPECT_EQ(Url::parse("custom://1.2.3.4.x/y")->path(), "/y");
}

// Special-scheme URLs with no path gain /, visible both in text() and in path().
TEST(Url, SpecialSchemesGetARootPath) {
  EXPECT_EQ(Url::parse("http://shell.localhost")->text(), "http://shell.localhost/");
  EXPECT_EQ(Url::parse("https://app.velomarch.com/")->path(), "/");
}

// Input text and the exact text() expected back from it.
struct TextCase {
  const char* text;
  const char* parsed;
};

class UrlText : public ::testing::TestWithParam<TextCase> {};

// Simple URLs are read without Boost.URL; both ways must give the same text.
TEST_P(UrlText, IsNormalisedTheSameWayWhateverPathItTakes) {
  auto u = Url::parse(GetParam().text);
  ASSERT_TRUE(u) << GetParam().text;
  // The rows before the first inner comment can stay on the simple reader, the rest need the full
  // parser; every row must produce the same normalised text either way.
  EXPECT_EQ(u->text(), GetParam().parsed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlText,
    ::testing::Values(TextCase{"https://app.velomarch.com", "https://app.velomarch.com/"},
                      TextCase{"HTTPS://App.Velomarch.COM", "https://app.velomarch.com/"},
                      TextCase{"https://app.velomarch.com:443", "https://app.velomarch.com:443/"},
                      TextCase{"http://a:", "http://a:/"}, TextCase{"http://a:080", "http://a:080/"},
                      TextCase{"http://a.", "http://a./"}, TextCase{"http://1.2.3.4", "http://1.2.3.4/"},
                      TextCase{"http://a_b~c-d", "http://a_b~c-d/"}, TextCase{"http://a/B/./c", "http://a/B/./c"},
                      TextCase{"http://a//b", "http://a//b"}, TextCase{"custom://Thing", "custom://thing"},
                      TextCase{"x-y+z.q://a", "x-y+z.q://a"}, TextCase{"ws://h", "ws://h/"},
                      // These need the full parser.
                      TextCase{"http://A?x", "http://a/?x"}, TextCase{"http://a#x", "http://a/#x"},
                      TextCase{"http://u@H", "http://u@h/"}, TextCase{"http://a/%7Ex", "http://a/%7Ex"},
                      TextCase{"http://", "http:///"}, TextCase{"http://[::1]", "http://[::1]/"},
                      TextCase{"file:///x", "file:///x"}, TextCase{"custom:x", "custom:x"},
                      // Names that begin like an address, and addresses written as browsers write them.
                      TextCase{"https://1.2.3.4.evil.com", "https://1.2.3.4.evil.com/"},
                      TextCase{"https://1.2.3.4.EVIL.com:443/x", "https://1.2.3.4.evil.com:443/x"},
                      TextCase{"https://1.2.3.4.ev%69l.com?q", "https://1.2.3.4.evil.com/?q"},
                      TextCase{"https://0x7f.1/a", "https://127.0.0.1/a"},
                      TextCase{"http://010.0.0.1", "http://8.0.0.1/"},
                      TextCase{"https://1.2.3.4./", "https://1.2.3.4/"},
                      TextCase{"ws://4294967295", "ws://255.255.255.255/"},
                      TextCase{"custom://0x7f.1", "custom://0x7f.1"}, TextCase{"http://h:65535", "http://h:65535/"}),
    case_names::by([](const TextCase& c) { return c.text; }));

// A bare name replaces the last path segment, a leading / replaces the whole path, and ../ climbs
// one level, so ../c from /a/b gives /c.
TEST(Url, ResolvesRelativeReferences) {
  const auto base = *Url::parse("https://app.velomarch.com/");
  EXPECT_EQ(base.resolve("index.htm")->text(), "https://app.velomarch.com/index.htm");
  EXPECT_EQ(base.resolve("/a/b?c#d")->text(), "https://app.velomarch.com/a/b?c#d");
  EXPECT_EQ(Url::parse("https://x.com/a/b")->resolve("../c")->text(), "https://x.com/c");
}

TEST(Url, ResolvesAgainstAndTowardsNamesThatBeginWithAnAddress) {
  const auto base = *Url::parse("https://1.2.3.4.evil.com/a/b");
  EXPECT_EQ(base.resolve("c")->text(), "https://1.2.3.4.evil.com/a/c");
  // A query-only reference keeps the base path /a/b.
  EXPECT_EQ(base.resolve("?q")->text(), "https://1.2.3.4.evil.com/a/b?q");
  EXPECT_EQ(base.resolve("//5.6.7.8.example:8443/x")->text(), "https://5.6.7.8.example:8443/x");
  EXPECT_EQ(base.resolve("//0x7f.1/")->text(), "https://127.0.0.1/");
  EXPECT_EQ(base.resolve("http://1.2.3.4.other/./y")->text(), "http://1.2.3.4.other/y");
  EXPECT_FALSE(base.resolve("//1.2.3.4.5/"));
  EXPECT_FALSE(base.resolve("//h:99999/"));
}

}  // namespace
}  // namespace velomarch
