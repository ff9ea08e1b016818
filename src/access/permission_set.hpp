#pragma once
// The application's permission set: the shipped manifests and the table its one capability resolves to.
#include <memory>

#include "access/access_table.hpp"
#include "access/permission_manifest.hpp"

namespace velomarch::access {

// Built on first use, immutable afterwards. [thread-safe]
const ManifestMap& manifests();

// Resolves the application's capability (`core:default` and `opener:default` for the window `main`,
// local pages only). Throws std::runtime_error if the compiled-in data is inconsistent.
std::shared_ptr<const AccessTable> build_access_table();

}  // namespace velomarch::access
