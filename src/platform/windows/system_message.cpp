/*
 * Turns a Windows error code or HRESULT into UTF-8 text through FormatMessageW, letting the system
 * allocate the buffer.
 */
#include "platform/windows/system_message.hpp"

#include "platform/windows/wide_text.hpp"

namespace velomarch::windows {

std::string system_message(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // The buffer stays null when there is no message.
  std::wstring_view text = buffer ? std::wstring_view(buffer, n) : std::wstring_view{};
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) text.remove_suffix(1);
  std::string out = narrow(text);
  // Freed only after narrow has copied the text, since the view points into it.
  if (buffer) LocalFree(buffer);
  return out;
}

}  // namespace velomarch::windows
