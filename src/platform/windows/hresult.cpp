#include "platform/windows/hresult.hpp"

#include <cstdio>

#include "platform/windows/system_message.hpp"

namespace velomarch::windows {

std::string describe_hresult(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  std::string text = code;
  if (const std::string message = system_message(static_cast<DWORD>(hr)); !message.empty())
    text.append(" ").append(message);
  return text;
}

std::optional<HresultError> check_hr(HRESULT hr, std::string_view call) {
  if (SUCCEEDED(hr)) return std::nullopt;
  return HresultError{hr, std::string(call) + " failed: " + describe_hresult(hr)};
}

}  // namespace velomarch::windows
