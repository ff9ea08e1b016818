/*
 * Provides the fallback OpenerPlatform: each of its three operations ignores its arguments and
 * returns the same error, so nothing is launched or shown.
 */
#include "opener/opener_platform.hpp"

namespace velomarch::opener {
namespace {
constexpr const char* kUnsupported = "opening is not supported on this system";

class UnsupportedPlatform final : public OpenerPlatform {
 public:
  Status open_default(const std::string&) override { return Error{kUnsupported}; }
  Status open_with(const std::string&, const std::string&) override { return Error{kUnsupported}; }
  Status reveal(const std::vector<std::string>&) override { return Error{kUnsupported}; }
};
}  // namespace

std::shared_ptr<OpenerPlatform> unsupported_opener_platform() { return std::make_shared<UnsupportedPlatform>(); }

}  // namespace velomarch::opener
