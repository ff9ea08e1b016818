#include "core/z85.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace velomarch {
namespace {

TEST(Z85, PublishedTestVector) {
  const std::vector<std::uint8_t> bytes{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
  EXPECT_EQ(z85_encode(bytes), "HelloWorld");
}

TEST(Z85, EdgeValues) {
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{}), "");
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{0, 0, 0, 0}), "00000");
  EXPECT_EQ(z85_encode(std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}), "%nSc0");
}

TEST(Z85, SixteenBytesGiveTwentyCharactersWithoutQuotesOrBackslashes) {
  std::vector<std::uint8_t> bytes(16);
  for (int round = 0; round < 256; ++round) {
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(round * 31 + i * 17);
    auto key = z85_encode(bytes);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size(), 20u);
    EXPECT_EQ(key->find_first_of("'\"\\`"), std::string::npos) << *key;
  }
}

TEST(Z85, LengthNotMultipleOfFourIsRefused) {
  EXPECT_FALSE(z85_encode(std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(z85_encode(std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace velomarch
