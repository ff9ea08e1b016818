#pragma once
// One JSON reading policy for everything the page sends.
#include <string_view>

#include "core/json.hpp"
#include "core/result.hpp"

namespace velomarch::bridge {

// Nesting the page may send; deeper input fails like any other parse error.
inline constexpr std::size_t kMaxJsonDepth = 128;

// A number written beyond the range of a double ("1e400").
inline constexpr std::string_view kNumberOutOfRange = "number out of range";

// The value, or the parser's message. Numbers in it are finite: a zero written with any exponent
// is zero, and a number too large for a double fails with kNumberOutOfRange.
Result<json::value> read_json(std::string_view text);

}  // namespace velomarch::bridge
