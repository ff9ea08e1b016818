#include "core/thread_affinity.hpp"

#include <cstdio>
#include <cstdlib>

namespace velomarch {

void fail_thread_check(const char* function, const char* file, int line) noexcept {
  std::fprintf(stderr, "%s called off the event-loop thread (%s:%d)\n", function, file, line);
  std::fflush(stderr);
  std::abort();
}

}  // namespace velomarch
