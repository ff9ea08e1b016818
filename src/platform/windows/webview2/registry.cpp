#include "platform/windows/webview2/registry.hpp"

#include <windows.h>

#include <string>

#include "platform/windows/wide_text.hpp"

namespace velomarch::webview2 {

namespace {

std::optional<std::wstring> read_value(HKEY base, REGSAM view, std::wstring_view key, std::wstring_view value,
                                       bool numbers) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(base, std::wstring(key).c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const std::wstring name(value);
  DWORD type = 0;
  DWORD bytes = 0;
  std::optional<std::wstring> result;
  if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
      DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
      if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) ==
          ERROR_SUCCESS) {
        text.resize(wcsnlen(text.c_str(), text.size()));
        result = std::move(text);
      }
    } else if (numbers && type == REG_DWORD && bytes == sizeof(DWORD)) {
      DWORD number = 0;
      DWORD size = sizeof(number);
      if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) ==
          ERROR_SUCCESS) {
        result = windows::widen(std::to_string(number));  // to_wstring would bring in swprintf
      }
    }
  }
  RegCloseKey(opened);
  return result;
}

HKEY base_of(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

}  // namespace

std::optional<std::wstring> SystemRegistry::read_string(RegistryRoot root, std::wstring_view key,
                                                        std::wstring_view value) const {
  const REGSAM view = root == RegistryRoot::LocalMachine ? KEY_WOW64_32KEY : 0;
  return read_value(base_of(root), view, key, value, false);
}

std::optional<std::wstring> SystemRegistry::read_policy(RegistryRoot root, std::wstring_view key,
                                                        std::wstring_view value) const {
  return read_value(base_of(root), root == RegistryRoot::LocalMachine ? KEY_WOW64_64KEY : 0, key, value, true);
}

}  // namespace velomarch::webview2
