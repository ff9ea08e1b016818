/*
 * Checks an RGBA buffer against its stated dimensions and builds the error text when the two
 * disagree.
 */
#include "modules/image.hpp"

#include <limits>

namespace velomarch::modules {

std::string image_size_mismatch(std::uint32_t width, std::uint32_t height, std::size_t got) {
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // For sides large enough that pixels × 4 passes 64 bits, the text says so instead of printing a
  // wrapped number.
  const std::string needed =
      pixels <= std::numeric_limits<std::uint64_t>::max() / 4 ? std::to_string(pixels * 4) : "more than 2^64";
  return "rgba has " + std::to_string(got) + " bytes, but a " + std::to_string(width) + "x" + std::to_string(height) +
         " image needs " + needed + " (4 per pixel)";
}

Result<std::shared_ptr<Image>> Image::create(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                             std::uint32_t height) {
  // The product of two u32 sides fits in 64 bits; times 4 it may not, so divide instead.
  const std::uint64_t pixels = std::uint64_t{width} * height;
  // The first test rejects any pixel count too large for the buffer, so pixels * 4 cannot wrap in
  // the second. For a 2x3 image, 24 bytes gives 6 ≤ 6 and 24 == 24, which is accepted; 20 bytes
  // gives 6 > 5, which is rejected. A zero side passes only with an empty buffer.
  if (pixels > rgba.size() / 4 || pixels * 4 != rgba.size())
    return Error{image_size_mismatch(width, height, rgba.size())};
  return std::shared_ptr<Image>(new Image(std::move(rgba), width, height));
}

}  // namespace velomarch::modules
