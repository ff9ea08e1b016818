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

TEST(Url, ResolvesRelativeReferences) {
  const auto base = *Url::parse("https://app.velomarch.com/");
  EXPECT_EQ(base.resolve("index.htm")->text(), "https://app.velomarch.com/index.htm");
  EXPECT_EQ(base.resolve("/a/b?c#d")->text(), "https://app.velomarch.com/a/b?c#d");
  EXPECT_EQ(Url::parse("https://x.com/a/b")->resolve("../c")->text(), "https://x.com/c");
}

}  // namespace
}  // namespace velomarch
