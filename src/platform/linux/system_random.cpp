#include "wire/system_random.hpp"

#include <sys/random.h>

#include <cerrno>
#include <string>
#include <system_error>

namespace velomarch::wire {

Status fill_random(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      return Error{std::system_category().message(code) + " (os error " + std::to_string(code) + ")"};
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace velomarch::wire
