#include "wire/system_random.hpp"

#include <windows.h>
// windows.h first: bcrypt.h needs its types.
#include <bcrypt.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/windows/system_function.hpp"

namespace velomarch::wire {
namespace {
// ProcessPrng is exported by bcryptprimitives.dll on Windows 10 and later but has no import
// library, so it is looked up once at run time.
using ProcessPrngFn = BOOL(WINAPI*)(PBYTE data, SIZE_T size);

ProcessPrngFn process_prng() {
  static const ProcessPrngFn fn = windows::module_function<ProcessPrngFn>(
      LoadLibraryExW(L"bcryptprimitives.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32), "ProcessPrng");
  return fn;
}
}  // namespace

Status fill_random(std::span<std::uint8_t> out) {
  if (auto prng = process_prng()) {
    // Documented to always succeed.
    prng(out.data(), out.size());
    return {};
  }
  std::size_t done = 0;
  while (done < out.size()) {
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(out.size() - done, 0x7FFFFFFF));
    const NTSTATUS status = BCryptGenRandom(nullptr, out.data() + done, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (status < 0) {
      char text[64];
      std::snprintf(text, sizeof text, "BCryptGenRandom failed (NTSTATUS 0x%08lX)", static_cast<unsigned long>(status));
      return Error{text};
    }
    done += chunk;
  }
  return {};
}

}  // namespace velomarch::wire
