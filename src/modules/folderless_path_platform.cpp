#include "modules/path_platform.hpp"

namespace velomarch::modules {
namespace {
class FolderlessPathPlatform final : public PathPlatform {
 public:
  std::optional<std::string> folder(BaseDirectory) const override { return std::nullopt; }
  std::string current_directory() const override { return "C:\\"; }
  char separator() const override { return '\\'; }
};
}  // namespace

std::shared_ptr<const PathPlatform> folderless_path_platform() {
  // Created once, on the first call; every call returns that same instance.
  static const auto platform = std::make_shared<const FolderlessPathPlatform>();
  return platform;
}

}  // namespace velomarch::modules
