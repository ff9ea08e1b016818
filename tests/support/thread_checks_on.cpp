// Test programs check thread affinity in every build type, Release included.
#include "shell/thread_affinity.hpp"

namespace {
const bool thread_checks_on = (velomarch::shell::enable_thread_checks(), true);
}  // namespace
