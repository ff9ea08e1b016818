// The application builder's defaults: the invoke key, the rendered invoke script, the extension
// list's replace-then-append rule and the default command handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "case_name.hpp"
#include "shell/application_builder.hpp"
#include "wire/invoke_key.hpp"

namespace velomarch::shell {
namespace {

class Named final : public Extension {
 public:
  Named(std::string name, int tag) : Extension(std::move(name)), tag(tag) {}
  bool handle(Invocation&&) override { return false; }
  int tag;
};

Status zeros(std::span<std::uint8_t> out) {
  std::fill(out.begin(), out.end(), 0);
  return {};
}

constexpr InvokeScriptSource kFixture{
    "k=__TEMPLATE_invoke_key__;o=__TEMPLATE_os_name__;f=__TEMPLATE_fetch_channel_data_command__;s=__RAW_process_ipc_"
    "message_fn__;",
    "function (m) { return 'x\\\\'; }"};

TEST(InvokeKey, IsTwentyZ85CharactersWithoutQuotesOrBackslashes) {
  const std::string alphabet = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
  for (int i = 0; i < 50; ++i) {
    auto key = wire::make_invoke_key();
    ASSERT_TRUE(key.ok()) << key.error();
    ASSERT_EQ(key.value().size(), 20u);
    for (char c : key.value()) EXPECT_NE(alphabet.find(c), std::string::npos) << c;
    EXPECT_EQ(key.value().find_first_of("'\"\\"), std::string::npos);
  }
  EXPECT_NE(wire::make_invoke_key().value(), wire::make_invoke_key().value());
}

TEST(InvokeKey, GeneratorFailureIsKeptUntilTheBuild) {
  ApplicationBuilder builder([](std::span<std::uint8_t>) -> Status { return Error{"entropy gone (os error 5)"}; },
                             kFixture);
  ASSERT_TRUE(builder.failure().has_value());
  EXPECT_EQ(*builder.failure(), "unable to generate random bytes from the operating system: entropy gone (os error 5)");
}

TEST(InvokeScript, IsRenderedOnceWithTheKeyTheOsAndTheFetchCommand) {
  ApplicationBuilder builder(zeros, kFixture);
  ASSERT_FALSE(builder.failure());
  EXPECT_EQ(builder.invoke_key(), "00000000000000000000");
  EXPECT_EQ(builder.invoke_script(),
            "k=JSON.parse('\"00000000000000000000\"');o=JSON.parse('\"windows\"');"
            "f=JSON.parse('\"plugin:__SHELL_CHANNEL__|fetch\"');s=function (m) { return 'x\\\\'; };");
}

TEST(InvokeScript, TheCompiledInTemplateHoldsTheKeyAndNoPlaceholder) {
  ApplicationBuilder builder;
  ASSERT_FALSE(builder.failure());
  EXPECT_NE(builder.invoke_script().find(builder.invoke_key()), std::string::npos);
  EXPECT_EQ(builder.invoke_script().find("__TEMPLATE_"), std::string::npos);
  EXPECT_EQ(builder.invoke_script().find("__RAW_"), std::string::npos);
}

struct RegistrationCase {
  std::vector<std::string> registered;
  std::vector<std::string> expected;
};

class ExtensionListRule : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(ExtensionListRule, RegisteringANameAgainReplacesItAndMovesItToTheEnd) {
  ApplicationBuilder builder(zeros, kFixture);
  int tag = 0;
  for (const auto& name : GetParam().registered) builder.register_extension(std::make_unique<Named>(name, ++tag));
  EXPECT_EQ(builder.extensions().names(), GetParam().expected);
  // The entry kept for a name is the last one registered under it.
  for (const auto& name : GetParam().expected) {
    const auto last = std::find(GetParam().registered.rbegin(), GetParam().registered.rend(), name);
    const int last_tag = static_cast<int>(GetParam().registered.rend() - last);
    EXPECT_EQ(static_cast<Named*>(builder.extensions().find(name))->tag, last_tag) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExtensionListRule,
                         ::testing::Values(RegistrationCase{{}, {}}, RegistrationCase{{"opener"}, {"opener"}},
                                           RegistrationCase{{"a", "b", "c"}, {"a", "b", "c"}},
                                           RegistrationCase{{"a", "b", "a"}, {"b", "a"}},
                                           RegistrationCase{{"a", "a", "a"}, {"a"}},
                                           RegistrationCase{{"a", "b", "c", "b", "a"}, {"c", "b", "a"}}),
                         case_names::by([](const RegistrationCase& c) {
                           std::string names;
                           for (const auto& name : c.registered) names += name + " ";
                           return names;
                         }));

}  // namespace
}  // namespace velomarch::shell
