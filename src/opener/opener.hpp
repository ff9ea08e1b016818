#pragma once
// The opener's own object: opens URLs and paths and reveals items, without any scope test. The
// commands use it once a request has passed its scope; native code may use it directly. It sits
// in the application's state store. [thread-safe]
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "opener/opener_platform.hpp"

namespace velomarch::opener {

// The `with` value that still means the system's default handler.
inline constexpr std::string_view kInAppBrowser = "inAppBrowser";

class Opener {
 public:
  explicit Opener(std::shared_ptr<OpenerPlatform> platform) : platform_(std::move(platform)) {}

  // `with` absent or "inAppBrowser": the default handler; otherwise that program. [any thread]
  VELOMARCH_ANY_THREAD Status open(const std::string& target, const std::optional<std::string>& with) const;
  // An empty list succeeds without asking the system. [any thread]
  VELOMARCH_ANY_THREAD Status reveal(const std::vector<std::string>& paths) const;

 private:
  std::shared_ptr<OpenerPlatform> platform_;
};

}  // namespace velomarch::opener
