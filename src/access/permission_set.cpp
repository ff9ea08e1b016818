#include "access/permission_set.hpp"

namespace velomarch::access {
// Placeholder until the permission catalogue lands: grants nothing.
std::shared_ptr<const AccessTable> build_access_table() { return std::make_shared<const AccessTable>(); }
}  // namespace velomarch::access
