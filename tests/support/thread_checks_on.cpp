// Test programs check thread affinity in every build type, Release included.
#include "core/thread_affinity.hpp"

namespace {
const bool thread_checks_on = (velomarch::enable_thread_checks(), true);
}  // namespace
