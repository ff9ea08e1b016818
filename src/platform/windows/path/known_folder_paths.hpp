#pragma once
// The path module's folders on Windows: known folders (SHGetKnownFolderPath), the running
// executable's folder, the user's temporary folder and the process's current directory.
#include <memory>

#include "modules/path_platform.hpp"

namespace velomarch::windows {

std::shared_ptr<const modules::PathPlatform> known_folder_paths();

}  // namespace velomarch::windows
