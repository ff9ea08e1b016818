#pragma once
// The built-in extension "image": images made from RGBA pixels (or copied from another image) and
// kept in the resource table; their pixels and size. No decoder is built in, so from_bytes and
// from_path always fail with kImageDecodingUnsupported.
#include <memory>
#include <string_view>

#include "modules/resource_table.hpp"
#include "shell/extension.hpp"

namespace velomarch::modules {

inline constexpr std::string_view kImageDecodingUnsupported =
    "decoding images is not supported: no image decoder is part of this build";

std::unique_ptr<shell::Extension> make_image_module(std::shared_ptr<ResourceTable> table);

}  // namespace velomarch::modules
