/*
 * Routes requests to the platform: open picks the default handler or the program named by `with`,
 * and reveal skips the platform for an empty list.
 */
#include "opener/opener.hpp"

namespace velomarch::opener {

Status Opener::open(const std::string& target, const std::optional<std::string>& with) const {
  if (!with || *with == kInAppBrowser) return platform_->open_default(target);
  return platform_->open_with(*with, target);
}

Status Opener::reveal(const std::vector<std::string>& paths) const {
  if (paths.empty()) return {};
  return platform_->reveal(paths);
}

}  // namespace velomarch::opener
