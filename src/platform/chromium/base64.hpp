#pragma once
// Base64 as the DevTools protocol carries binary data (request bodies, responses, screenshots).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velomarch::chromium {

std::string base64_encode(std::span<const std::uint8_t> bytes);
inline std::string base64_encode(std::string_view text) {
  return base64_encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}
// Nothing when `text` is not base64 (padding optional).
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace velomarch::chromium
