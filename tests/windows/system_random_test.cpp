// The random fill: the order of the system's generators with fakes, and the real ones under this Windows.
#include "wire/system_random.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/windows/random_sources.hpp"

namespace velomarch::windows {
namespace {

enum class Offer { Missing, Fails, Fills };

struct OrderCase {
  const char* name;
  Offer process_prng, rtl_gen_random, bcrypt_gen_random;  // ProcessPrng is never missing and failing
  std::vector<std::string> expected_calls;
  std::uint8_t expected_fill;  // 0: the fill fails
  std::string expected_error;
};

class RandomFillOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(RandomFillOrder, TakesTheFirstGeneratorThatFillsEverything) {
  const auto& c = GetParam();
  std::vector<std::string> calls;
  RandomSources sources;
  if (c.process_prng == Offer::Fills)
    sources.process_prng = [&](std::uint8_t* data, std::size_t size) {
      calls.push_back("ProcessPrng");
      std::fill_n(data, size, 0x11);
    };
  if (c.rtl_gen_random != Offer::Missing)
    sources.rtl_gen_random = [&](std::uint8_t* data, ULONG size) {
      calls.push_back("RtlGenRandom");
      std::fill_n(data, size / 2, 0x22);  // a failure may leave some bytes written
      if (c.rtl_gen_random == Offer::Fails) return false;
      std::fill_n(data, size, 0x22);
      return true;
    };
  if (c.bcrypt_gen_random != Offer::Missing)
    sources.bcrypt_gen_random = [&](std::uint8_t* data, ULONG size) -> LONG {
      calls.push_back("BCryptGenRandom");
      if (c.bcrypt_gen_random == Offer::Fails) return static_cast<LONG>(0xC000000DL);  // STATUS_INVALID_PARAMETER
      std::fill_n(data, size, 0x33);
      return 0;
    };

  std::vector<std::uint8_t> out(64, 0);
  const auto result = fill_random_from(sources, out);
  EXPECT_EQ(calls, c.expected_calls);
  if (c.expected_fill) {
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(std::count(out.begin(), out.end(), c.expected_fill), 64);
  } else {
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), c.expected_error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RandomFillOrder,
    ::testing::Values(
        OrderCase{"ProcessPrngFirst", Offer::Fills, Offer::Fills, Offer::Fills, {"ProcessPrng"}, 0x11, ""},
        OrderCase{
            "RtlGenRandomWithoutProcessPrng", Offer::Missing, Offer::Fills, Offer::Fills, {"RtlGenRandom"}, 0x22, ""},
        OrderCase{"BCryptAfterAFailedRtlGenRandomRefillsAll",
                  Offer::Missing,
                  Offer::Fails,
                  Offer::Fills,
                  {"RtlGenRandom", "BCryptGenRandom"},
                  0x33,
                  ""},
        OrderCase{"BCryptWithoutEither", Offer::Missing, Offer::Missing, Offer::Fills, {"BCryptGenRandom"}, 0x33, ""},
        OrderCase{"AllFailingIsAnError",
                  Offer::Missing,
                  Offer::Fails,
                  Offer::Fails,
                  {"RtlGenRandom", "BCryptGenRandom"},
                  0,
                  "BCryptGenRandom failed (NTSTATUS 0xC000000D)"},
        OrderCase{"NoneAvailableIsAnError",
                  Offer::Missing,
                  Offer::Missing,
                  Offer::Missing,
                  {},
                  0,
                  "no system random generator is available"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemRandom, FillsFromThisSystemsGenerators) {
  const RandomSources& sources = system_random_sources();
  // Every supported Windows has one of the first two; bcrypt is only the documented last resort.
  EXPECT_TRUE(sources.process_prng || sources.rtl_gen_random);
  std::vector<std::uint8_t> a(4096), b(4096);
  ASSERT_TRUE(wire::fill_random(a));
  ASSERT_TRUE(wire::fill_random(b));
  EXPECT_NE(a, b);
  EXPECT_GT(std::count_if(a.begin(), a.end(), [](std::uint8_t v) { return v != 0; }), 3900);
}

}  // namespace
}  // namespace velomarch::windows
