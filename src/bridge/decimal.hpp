#pragma once
// Unsigned 32-bit decimal numbers as they arrive in headers: digits with an optional leading "+".
#include <cstdint>
#include <optional>
#include <string_view>

namespace velomarch::bridge {

std::optional<std::uint32_t> parse_u32_decimal(std::string_view text);

}  // namespace velomarch::bridge
