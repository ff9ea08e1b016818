#pragma once
// An image kept for the page: straight RGBA pixels, 4 bytes per pixel, rows from the top.
// Immutable once made, so it can be shared between threads freely.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "modules/resource_table.hpp"

namespace velomarch::modules {

class Image final : public Resource {
 public:
  static constexpr std::string_view kKind = "image";

  // Fails unless rgba holds exactly width × height × 4 bytes.
  static Result<std::shared_ptr<Image>> create(std::vector<std::uint8_t> rgba, std::uint32_t width,
                                               std::uint32_t height);

  std::string_view kind() const override { return kKind; }
  std::uint64_t cost_bytes() const override { return Resource::cost_bytes() + rgba_.size(); }
  const std::vector<std::uint8_t>& rgba() const { return rgba_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

 private:
  Image(std::vector<std::uint8_t> rgba, std::uint32_t width, std::uint32_t height)
      : rgba_(std::move(rgba)), width_(width), height_(height) {}

  std::vector<std::uint8_t> rgba_;
  std::uint32_t width_;
  std::uint32_t height_;
};

// The widest and tallest image a page may make: enough for any icon, and its pixels read back as
// a byte list stay a few megabytes of reply.
inline constexpr std::uint32_t kMaxImageSide = 1024;

// "rgba has 20 bytes, but a 2x3 image needs 24 (4 per pixel)"
std::string image_size_mismatch(std::uint32_t width, std::uint32_t height, std::size_t got);

}  // namespace velomarch::modules
