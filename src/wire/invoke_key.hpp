#pragma once
// The per-process invoke key: 16 random bytes in Z85, 20 characters without quotes or backslashes.
#include <string>

#include "core/result.hpp"
#include "wire/system_random.hpp"

namespace velomarch::wire {

inline constexpr std::size_t kInvokeKeyBytes = 16;

// Fails with "unable to generate random bytes from the operating system: {}".
Result<std::string> make_invoke_key(const RandomFill& random = fill_random);

}  // namespace velomarch::wire
