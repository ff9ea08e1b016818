/*
 * Formats Windows error codes as the system's message followed by the number.
 */
#include "platform/windows/win32/system_error.hpp"

#include "platform/windows/system_message.hpp"

namespace velomarch::windows {

std::string error_text(DWORD code) {
  std::string out = system_message(code);
  // An unknown code gives only "(os error N)", with no leading space.
  if (!out.empty()) out += ' ';
  return out + "(os error " + std::to_string(code) + ")";
}

}  // namespace velomarch::windows
