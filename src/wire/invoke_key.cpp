/*
 * Fills kInvokeKeyBytes bytes from the given random source and returns them as Z85 text, or the
 * source's error behind a fixed prefix.
 */
#include "wire/invoke_key.hpp"

#include <array>

#include "core/z85.hpp"

namespace velomarch::wire {

Result<std::string> make_invoke_key(const RandomFill& random) {
  std::array<std::uint8_t, kInvokeKeyBytes> bytes{};
  if (Status s = random(bytes); !s)
    return Error{"unable to generate random bytes from the operating system: " + s.error()};
  // Sixteen is a multiple of four, the group size Z85 encodes.
  return *z85_encode(bytes);
}

}  // namespace velomarch::wire
