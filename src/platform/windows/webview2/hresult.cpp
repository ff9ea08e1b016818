#include "platform/windows/webview2/hresult.hpp"

#include <cstdio>

#include "platform/windows/wide_text.hpp"

namespace velomarch::webview2 {

std::string describe_hresult(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  std::string text = code;
  wchar_t* message = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  if (n && message) {
    std::wstring_view m(message, n);
    while (!m.empty() && (m.back() == L'\n' || m.back() == L'\r' || m.back() == L' ')) m.remove_suffix(1);
    if (!m.empty()) text.append(" ").append(windows::narrow(m));
  }
  if (message) LocalFree(message);
  return text;
}

std::optional<HresultError> check_hr(HRESULT hr, std::string_view call) {
  if (SUCCEEDED(hr)) return std::nullopt;
  return HresultError{hr, std::string(call) + " failed: " + describe_hresult(hr)};
}

}  // namespace velomarch::webview2
