#include "platform/windows/webview2/registry.hpp"

#include <windows.h>

namespace velomarch::webview2 {

std::optional<std::wstring> SystemRegistry::read_string(RegistryRoot root, std::wstring_view key,
                                                        std::wstring_view value) const {
  const HKEY base = root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  const REGSAM view = root == RegistryRoot::LocalMachine ? KEY_WOW64_32KEY : 0;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(base, std::wstring(key).c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::wstring name(value);
  DWORD type = 0;
  DWORD bytes = 0;
  std::optional<std::wstring> result;
  if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
        ERROR_SUCCESS) {
      text.resize(wcsnlen(text.c_str(), text.size()));
      result = std::move(text);
    }
  }
  RegCloseKey(opened);
  return result;
}

}  // namespace velomarch::webview2
