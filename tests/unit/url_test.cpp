#include "core/url.hpp"

#include <gtest/gtest.h>

namespace velomarch {
namespace {

struct OriginCase {
  const char* url;
  Origin origin;
};

class UrlOrigin : public testing::TestWithParam<OriginCase> {};

TEST_P(UrlOrigin, FillsInTheDefaultPort) {
  auto u = Url::parse(GetParam().url);
  ASSERT_TRUE(u) << GetParam().url;
  EXPECT_EQ(u->origin(), GetParam().origin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlOrigin,
    testing::Values(OriginCase{"https://app.velomarch.com/", {"https", "app.velomarch.com", 443}},
                    OriginCase{"https://app.velomarch.com:443/x?y#z", {"https", "app.velomarch.com", 443}},
                    OriginCase{"HTTP://App.Velomarch.COM:8080", {"http", "app.velomarch.com", 8080}},
                    OriginCase{"http://user:pw@ipc.localhost/a", {"http", "ipc.localhost", 80}},
                    OriginCase{"custom://thing/x", {"custom", "thing", std::nullopt}}));

TEST(Url, RejectsRelativeAndMalformedText) {
  for (const char* text : {"", "index.html", "/index.html", "://x", "http://exa mple.com/"})
    EXPECT_FALSE(Url::parse(text)) << text;
}

TEST(Url, SpecialSchemesGetARootPath) {
  EXPECT_EQ(Url::parse("http://shell.localhost")->text(), "http://shell.localhost/");
  EXPECT_EQ(Url::parse("https://app.velomarch.com/")->path(), "/");
}

struct TextCase {
  const char* text;
  const char* parsed;
};

class UrlText : public testing::TestWithParam<TextCase> {};

// Simple URLs are read without Boost.URL; both ways must give the same text.
TEST_P(UrlText, IsNormalisedTheSameWayWhateverPathItTakes) {
  auto u = Url::parse(GetParam().text);
  ASSERT_TRUE(u) << GetParam().text;
  EXPECT_EQ(u->text(), GetParam().parsed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlText,
    testing::Values(TextCase{"https://app.velomarch.com", "https://app.velomarch.com/"},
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
                    TextCase{"file:///x", "file:///x"}, TextCase{"custom:x", "custom:x"}));

TEST(Url, ResolvesRelativeReferences) {
  const auto base = *Url::parse("https://app.velomarch.com/");
  EXPECT_EQ(base.resolve("index.htm")->text(), "https://app.velomarch.com/index.htm");
  EXPECT_EQ(base.resolve("/a/b?c#d")->text(), "https://app.velomarch.com/a/b?c#d");
  EXPECT_EQ(Url::parse("https://x.com/a/b")->resolve("../c")->text(), "https://x.com/c");
}

}  // namespace
}  // namespace velomarch
