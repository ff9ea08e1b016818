#pragma once
// Bytes from the operating system's random generator.
#include <cstdint>
#include <functional>
#include <span>

#include "core/result.hpp"

namespace velomarch::wire {

// Fills `out` completely, or fails with the system's description of the error.
// Linux: getrandom(2). Windows: ProcessPrng, else RtlGenRandom, else BCryptGenRandom.
Status fill_random(std::span<std::uint8_t> out);

using RandomFill = std::function<Status(std::span<std::uint8_t>)>;

}  // namespace velomarch::wire
