#include "wire/header_map.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace velomarch {
namespace {
using ::testing::ElementsAre;
using ::testing::Pair;

TEST(HeaderMap, NamesMatchWithoutRegardToCaseAndKeepTheFirstSpelling) {
  wire::HeaderMap headers;
  EXPECT_TRUE(headers.emplace("Content-Type", "text/plain").second);
  EXPECT_FALSE(headers.emplace("content-type", "application/json").second);
  EXPECT_THAT(headers, ElementsAre(Pair("Content-Type", "text/plain")));

  headers.insert_or_assign("CONTENT-TYPE", "application/json");
  EXPECT_THAT(headers, ElementsAre(Pair("Content-Type", "application/json")));
  EXPECT_EQ(headers.at("content-TYPE"), "application/json");
  EXPECT_TRUE(headers.contains("Content-type"));
  EXPECT_EQ(headers.count("Content-Typ"), 0u);

  // Adding a range adds only the names not there yet.
  const wire::HeaderMap more{{"content-type", "text/html"}, {"Shell-Response", "ok"}};
  headers.insert(more.begin(), more.end());
  EXPECT_THAT(headers, ElementsAre(Pair("Content-Type", "application/json"), Pair("Shell-Response", "ok")));
}

// Iteration is by name, case folded, whatever the order of insertion: what goes on the wire and
// into the logs does not depend on who added which header first.
TEST(HeaderMap, IteratesInNameOrder) {
  wire::HeaderMap headers;
  headers.emplace("Shell-Response", "ok");
  headers.emplace("access-control-allow-origin", "*");
  headers.emplace(std::string("Content-Type"), std::string("application/json"));
  headers["access-control-expose-headers"] = "Shell-Response";
  headers.insert({"a", "1"});
  EXPECT_THAT(headers, ElementsAre(Pair("a", "1"), Pair("access-control-allow-origin", "*"),
                                   Pair("access-control-expose-headers", "Shell-Response"),
                                   Pair("Content-Type", "application/json"), Pair("Shell-Response", "ok")));
  // A name that is a prefix of another sorts first.
  wire::HeaderMap prefixes{{"Originals", "2"}, {"origin", "1"}};
  EXPECT_THAT(prefixes, ElementsAre(Pair("origin", "1"), Pair("Originals", "2")));
}

TEST(HeaderMap, LookupsOfMissingNamesAndRemoval) {
  wire::HeaderMap headers{{"Origin", "https://app.velomarch.com"}, {"Shell-Callback", "1"}};
  EXPECT_EQ(headers.find("Shell-Error"), headers.end());
  EXPECT_THROW((void)headers.at("Shell-Error"), std::out_of_range);
  EXPECT_EQ(headers.erase("shell-callback"), 1u);
  EXPECT_EQ(headers.erase("shell-callback"), 0u);
  EXPECT_THAT(headers, ElementsAre(Pair("Origin", "https://app.velomarch.com")));
  // Indexing a missing name adds it empty, as a map does.
  EXPECT_EQ(headers["Shell-Error"], "");
  EXPECT_EQ(headers.size(), 2u);
  // Equal maps hold the same spellings, as before.
  EXPECT_NE(headers, (wire::HeaderMap{{"shell-error", ""}, {"Origin", "https://app.velomarch.com"}}));
  EXPECT_EQ(headers, (wire::HeaderMap{{"Shell-Error", ""}, {"Origin", "https://app.velomarch.com"}}));
}

}  // namespace
}  // namespace velomarch
