#pragma once
// ZeroMQ's Z85: four bytes to five printable characters, most significant digit first.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace velomarch {
// Nothing when the input's length is not a multiple of four.
std::optional<std::string> z85_encode(std::span<const std::uint8_t> bytes);
}
