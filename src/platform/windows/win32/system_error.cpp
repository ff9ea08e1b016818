#include "platform/windows/win32/system_error.hpp"

#include "platform/windows/wide_text.hpp"

namespace velomarch::windows {

std::string error_text(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text(buffer ? std::wstring_view(buffer, n) : std::wstring_view{});
  if (buffer) LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.pop_back();
  std::string out = narrow(text);
  if (!out.empty()) out += ' ';
  return out + "(os error " + std::to_string(code) + ")";
}

}  // namespace velomarch::windows
