/*
 * Implements wire::fill_random on Windows by trying ProcessPrng, then RtlGenRandom, then
 * BCryptGenRandom. The sources are looked up once into a static table. fill_random_from takes that
 * table as a parameter, so a caller can pass its own sources.
 */
#include "wire/system_random.hpp"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/windows/random_sources.hpp"
#include "platform/windows/system_function.hpp"

namespace velomarch::windows {
namespace {

// Both system functions take a 32-bit length.
template <class Fill>
bool fill_in_chunks(std::span<std::uint8_t> out, Fill fill) {
  for (std::size_t done = 0; done < out.size();) {
    // Caps each call at 0x7FFFFFFF bytes: a buffer of 0x80000000 bytes is filled in two calls,
    // 0x7FFFFFFF and then 1.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, 0x7FFFFFFF));
    if (!fill(out.data() + done, chunk)) return false;
    done += chunk;
  }
  return true;
}

using ProcessPrngFn = BOOL(WINAPI*)(PBYTE data, SIZE_T size);
using RtlGenRandomFn = BOOLEAN(WINAPI*)(PVOID data, ULONG size);

RandomSources look_up_sources() {
  RandomSources sources;
  // Neither ProcessPrng nor RtlGenRandom has an import library, and RtlGenRandom's page warns it
  // may be unavailable: both are looked up, never imported.
  if (auto prng = module_function<ProcessPrngFn>(
          LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), "ProcessPrng"))
    sources.process_prng = [prng](std::uint8_t* data, std::size_t size) { prng(data, size); };
  // system_function loads advapi32 if the process does not already hold it.
  if (auto rtl = system_function<RtlGenRandomFn>(L"advapi32.dll", "SystemFunction036"))
    sources.rtl_gen_random = [rtl](std::uint8_t* data, ULONG size) { return rtl(data, size) != FALSE; };
  // Always set, since BCryptGenRandom is linked rather than looked up.
  sources.bcrypt_gen_random = [](std::uint8_t* data, ULONG size) {
    return static_cast<LONG>(BCryptGenRandom(nullptr, data, size, BCRYPT_USE_SYSTEM_PREFERRED_RNG));
  };
  return sources;
}

}  // namespace

const RandomSources& system_random_sources() {
  // Function-local static: initialised once, even when the first calls are concurrent.
  static const RandomSources sources = look_up_sources();
  return sources;
}

Status fill_random_from(const RandomSources& sources, std::span<std::uint8_t> out) {
  // ProcessPrng takes a SIZE_T length, so it needs no chunking and returns no status.
  if (sources.process_prng) {
    sources.process_prng(out.data(), out.size());
    return {};
  }
  // If RtlGenRandom fails partway, bcrypt refills the whole buffer from the start.
  if (sources.rtl_gen_random && fill_in_chunks(out, sources.rtl_gen_random)) return {};
  if (!sources.bcrypt_gen_random) return Error{"no system random generator is available"};
  LONG status = 0;
  // status keeps the NTSTATUS from the last call, and a negative value means failure.
  if (fill_in_chunks(
          out, [&](std::uint8_t* data, ULONG size) { return (status = sources.bcrypt_gen_random(data, size)) >= 0; }))
    return {};
  char text[64];
  std::snprintf(text, sizeof text, "BCryptGenRandom failed (NTSTATUS 0x%08lX)", static_cast<unsigned long>(status));
  return Error{text};
}

}  // namespace velomarch::windows

namespace velomarch::wire {

// Uses the process-wide sources.
Status fill_random(std::span<std::uint8_t> out) {
  return windows::fill_random_from(windows::system_random_sources(), out);
}

}  // namespace velomarch::wire
