#pragma once
#include <memory>

#include "access/access_table.hpp"

namespace velomarch::access {
// The application's resolved permission table.
std::shared_ptr<const AccessTable> build_access_table();
}  // namespace velomarch::access
