#pragma once
// What the path module asks of the operating system: its folders for the base directories and the
// process's current directory. Each platform answers from its own conventions (known folders on
// Windows, XDG folders in the development host). [thread-safe]
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/thread_affinity.hpp"

namespace velomarch::modules {

// The numbers the page sends as `directory`.
enum class BaseDirectory : std::uint16_t {
  Audio = 1,
  Cache,
  Config,
  Data,
  LocalData,
  Document,
  Download,
  Picture,
  Public,
  Video,
  Resource,
  Temp,
  AppConfig,
  AppData,
  AppLocalData,
  AppCache,
  AppLog,
  Desktop,
  Executable,
  Font,
  Home,
  Runtime,
  Template,
};
inline constexpr std::uint16_t kFirstBaseDirectory = 1;
inline constexpr std::uint16_t kLastBaseDirectory = 23;

class PathPlatform {
 public:
  virtual ~PathPlatform() = default;

  // The folder of a base directory that is not one of the application's own (App*), without a
  // trailing separator; nothing when the platform has no such folder or cannot find it.
  VELOMARCH_ANY_THREAD virtual std::optional<std::string> folder(BaseDirectory directory) const = 0;
  // What relative paths are resolved against.
  VELOMARCH_ANY_THREAD virtual std::string current_directory() const = 0;
  // Joins the application's folders below a base folder.
  VELOMARCH_ANY_THREAD virtual char separator() const = 0;
};

// Finds no folder; resolves against "C:\".
std::shared_ptr<const PathPlatform> folderless_path_platform();

}  // namespace velomarch::modules
