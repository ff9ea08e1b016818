#pragma once
// The path module's folders in the development host: the XDG base directories and the usual
// folders under the home folder, the host program's own folder as the resource folder, and the
// process's current directory. Read once, when made. Linux separators ("/").
#include <memory>

#include "modules/path_platform.hpp"

namespace velomarch::chromium {

std::shared_ptr<const modules::PathPlatform> xdg_folder_paths();

}  // namespace velomarch::chromium
