#pragma once
// The system's random generators, in the order the random fill tries them; empty: not available.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <span>

#include "core/result.hpp"

namespace velomarch::windows {

struct RandomSources {
  // bcryptprimitives.dll's ProcessPrng; documented never to fail.
  std::function<void(std::uint8_t* data, std::size_t size)> process_prng;
  // advapi32's RtlGenRandom (SystemFunction036): present where ProcessPrng is not, e.g. under
  // Wine 8, and unlike BCryptGenRandom it loads no crypto provider there.
  std::function<bool(std::uint8_t* data, ULONG size)> rtl_gen_random;
  // BCryptGenRandom with the system-preferred generator: the documented last resort.
  std::function<LONG(std::uint8_t* data, ULONG size)> bcrypt_gen_random;  // an NTSTATUS
};

// This process's sources: each looked up once (bcrypt is loaded only if asked for).
const RandomSources& system_random_sources();

// Fills `out` from the first source that fills it completely; a source that fails passes the
// whole buffer on to the next. Fails, never filling from anything weaker, when none does.
Status fill_random_from(const RandomSources& sources, std::span<std::uint8_t> out);

}  // namespace velomarch::windows
