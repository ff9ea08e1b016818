#pragma once
// Builds the application context on its own thread with a large stack while the caller waits.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "config/application_context.hpp"

namespace velomarch::windows {

inline constexpr std::size_t kContextStackReservation = 8 * 1024 * 1024;
inline constexpr wchar_t kContextThreadName[] = L"generated shell context creation";

struct ThreadNotCreated {
  std::string message;  // "unable to create thread with 8MiB stack: ..."
};
struct BuilderFailed {
  std::string message;  // what the builder raised
};
using ContextOutcome = std::variant<ApplicationContext, ThreadNotCreated, BuilderFailed>;

// Runs `builder` on a thread named kContextThreadName whose stack reserves (not commits) 8 MiB,
// and blocks without a time-out until it ends. `create_thread` is a seam for tests: it defaults
// to CreateThread.
using ThreadCreator = std::function<HANDLE(LPTHREAD_START_ROUTINE, void*, SIZE_T, DWORD)>;
ContextOutcome build_context_on_thread(std::function<ApplicationContext()> builder,
                                       const ThreadCreator& create_thread = {});

}  // namespace velomarch::windows
