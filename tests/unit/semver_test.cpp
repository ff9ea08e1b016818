#include "core/semver.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

namespace velomarch {
namespace {

struct ValidCase {
  const char* text;
  SemanticVersion expected;
};

class SemverValid : public ::testing::TestWithParam<ValidCase> {};

TEST_P(SemverValid, ParsesAndPrintsBack) {
  auto v = SemanticVersion::parse(GetParam().text);
  ASSERT_TRUE(v) << GetParam().text;
  EXPECT_EQ(*v, GetParam().expected);
  EXPECT_EQ(v->to_string(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, SemverValid,
                         ::testing::Values(ValidCase{"0.1.2", {0, 1, 2, "", ""}},
                                           ValidCase{"10.20.30", {10, 20, 30, "", ""}},
                                           ValidCase{"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}},
                                           ValidCase{"1.0.0+build.5", {1, 0, 0, "", "build.5"}},
                                           ValidCase{"1.0.0-rc.1+0017", {1, 0, 0, "rc.1", "0017"}}),
                         case_names::by([](const ValidCase& c) { return c.text; }));

class SemverInvalid : public ::testing::TestWithParam<const char*> {};

TEST_P(SemverInvalid, IsRefused) { EXPECT_FALSE(SemanticVersion::parse(GetParam())) << GetParam(); }

INSTANTIATE_TEST_SUITE_P(Cases, SemverInvalid,
                         ::testing::Values("", "0.1", "0.1.2.3", "01.1.2", "0.1.x", "0.1.2-", "0.1.2+", "0.1.2-01",
                                           "0.1.2-a..b", " 0.1.2", "v0.1.2", "-1.0.0"),
                         case_names::by_text());

TEST(Semver, BuildVersionIsTheParsedForm) {
  const auto v = SemanticVersion::parse("0.1.2");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 0u);
  EXPECT_EQ(v->minor, 1u);
  EXPECT_EQ(v->patch, 2u);
  EXPECT_TRUE(v->pre.empty());
  EXPECT_TRUE(v->build.empty());
}

}  // namespace
}  // namespace velomarch
