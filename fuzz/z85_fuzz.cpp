// Z85 (the invoke key's form): four bytes become five characters of the alphabet, which never
// holds a quote or a backslash, and decode back to the bytes.
#include <array>

#include "core/z85.hpp"
#include "fuzz_check.hpp"

using namespace velomarch;

namespace {
constexpr std::string_view kAlphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = z85_encode({data, size});
  FUZZ_CHECK(text.has_value() == (size % 4 == 0));
  if (!text) return 0;
  FUZZ_CHECK(text->size() == size / 4 * 5);
  for (std::size_t block = 0; block < size / 4; ++block) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 5; ++i) {
      const char c = (*text)[block * 5 + i];
      FUZZ_CHECK(c != '\'' && c != '"' && c != '\\');
      const auto digit = kAlphabet.find(c);
      FUZZ_CHECK(digit != std::string_view::npos);
      value = value * 85 + digit;
    }
    FUZZ_CHECK(value <= 0xFFFFFFFFu);
    for (std::size_t i = 0; i < 4; ++i)
      FUZZ_CHECK(static_cast<std::uint8_t>(value >> (24 - 8 * i)) == data[block * 4 + i]);
  }
  return 0;
}
