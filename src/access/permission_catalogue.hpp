#pragma once
// The eleven extension manifests the program ships: the built-in extensions, the opener, and `core`.
#include "access/permission_manifest.hpp"

namespace velomarch::access {

// Builds the manifests from the compiled-in tables, in key order.
ManifestMap build_manifests();

}  // namespace velomarch::access
