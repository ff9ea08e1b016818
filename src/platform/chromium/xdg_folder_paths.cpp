#include "platform/chromium/xdg_folder_paths.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>

namespace velomarch::chromium {
namespace {
using modules::BaseDirectory;

// `name` appended to `folder` (GCC 12 misreads `std::string + "..."` at -O3 as an overlapping copy).
std::string below(std::string folder, std::string_view name) {
  folder.append(name);
  return folder;
}

std::optional<std::string> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  // Relative values are invalid in the XDG rules and are ignored.
  if (!value || value[0] != '/') return std::nullopt;
  return std::string(value);
}

std::optional<std::string> home_folder() {
  if (auto home = absolute_env("HOME")) return home;
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
    return std::string(entry->pw_dir);
  return std::nullopt;
}

std::optional<std::string> executable_folder() {
  std::error_code error;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !exe.has_parent_path()) return std::nullopt;
  return exe.parent_path().string();
}

class XdgFolderPaths final : public modules::PathPlatform {
 public:
  XdgFolderPaths() {
    if (auto exe = executable_folder()) folders_[BaseDirectory::Resource] = *exe;
    folders_[BaseDirectory::Temp] = absolute_env("TMPDIR").value_or("/tmp");
    std::error_code error;
    const auto current = std::filesystem::current_path(error);
    current_ = error || current.empty() ? std::string(1, '/') : current.string();

    const auto home = home_folder();
    if (!home) return;
    const auto base = [&](const char* variable, const char* fallback) {
      return absolute_env(variable).value_or(below(*home, fallback));
    };
    folders_[BaseDirectory::Home] = *home;
    folders_[BaseDirectory::Cache] = base("XDG_CACHE_HOME", "/.cache");
    folders_[BaseDirectory::Config] = base("XDG_CONFIG_HOME", "/.config");
    folders_[BaseDirectory::Data] = folders_[BaseDirectory::LocalData] = base("XDG_DATA_HOME", "/.local/share");
    folders_[BaseDirectory::Audio] = below(*home, "/Music");
    folders_[BaseDirectory::Document] = below(*home, "/Documents");
    folders_[BaseDirectory::Download] = below(*home, "/Downloads");
    folders_[BaseDirectory::Picture] = below(*home, "/Pictures");
    folders_[BaseDirectory::Public] = below(*home, "/Public");
    folders_[BaseDirectory::Video] = below(*home, "/Videos");
    folders_[BaseDirectory::Desktop] = below(*home, "/Desktop");
    folders_[BaseDirectory::Template] = below(*home, "/Templates");
  }

  // Executable, Font and Runtime stay unknown, as on Windows.
  std::optional<std::string> folder(BaseDirectory directory) const override {
    auto it = folders_.find(directory);
    if (it == folders_.end()) return std::nullopt;
    return it->second;
  }
  std::string current_directory() const override { return current_; }
  char separator() const override { return '/'; }

 private:
  std::map<BaseDirectory, std::string> folders_;
  std::string current_;
};

}  // namespace

std::shared_ptr<const modules::PathPlatform> xdg_folder_paths() {
  static const auto paths = std::make_shared<const XdgFolderPaths>();
  return paths;
}

}  // namespace velomarch::chromium
