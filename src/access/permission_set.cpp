/*
 * Keeps the shipped manifests in a lazily built static and resolves the application's one
 * capability against them into a shared, immutable access table.
 */
#include "access/permission_set.hpp"

#include "access/capability.hpp"
#include "access/permission_catalogue.hpp"

namespace velomarch::access {
namespace {
constexpr std::string_view kMainWindowOnly[] = {"main"};
constexpr std::string_view kAppPermissions[] = {"core:default", "opener:default"};
constexpr Capability kAppCapability{kMainWindowOnly, {}, true, {}, kAppPermissions};
}  // namespace

const ManifestMap& manifests() {
  // A function-local static is initialised once, even when several threads call at the same time.
  static const ManifestMap shipped = build_manifests();
  return shipped;
}

std::shared_ptr<const AccessTable> build_access_table() {
  // The one capability is passed as a one-element span.
  return std::make_shared<const AccessTable>(resolve_capabilities(manifests(), std::span(&kAppCapability, 1)));
}

}  // namespace velomarch::access
