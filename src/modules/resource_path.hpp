#pragma once
// A page's path below the resource folder, made into components that can only name something
// inside it: ".." becomes "_up_", a root becomes "_root_", "." and a leading drive ("C:") are
// dropped. Text that Windows would read as something other than a file in the folder (a device
// name, a stream or drive colon, characters no file name may hold, a name of only dots and
// blanks) is refused. Pure. [thread-safe]
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"

namespace velomarch::modules {

Result<std::vector<std::string>> resource_components(std::string_view path);

}  // namespace velomarch::modules
