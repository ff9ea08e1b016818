#include "platform/windows/path/known_folder_paths.hpp"

// windows.h must come before the shell headers.
// clang-format off
#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include "platform/windows/hresult.hpp"
#include "platform/windows/opener/path_text.hpp"
#include "platform/windows/wide_text.hpp"

namespace velomarch::windows {
namespace {
using modules::BaseDirectory;

// Without a trailing separator, except on a root ("C:\").
std::string folder_text(std::wstring folder) {
  folder = drop_verbatim_prefix(folder);
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  return narrow(folder);
}

std::optional<std::string> known_folder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::optional<std::string> folder;
  if (!check_hr(SHGetKnownFolderPath(id, 0, nullptr, &path), "SHGetKnownFolderPath") && path && *path)
    folder = folder_text(path);
  CoTaskMemFree(path);
  return folder;
}

// Reads a text whose length is unknown: `read` is given a buffer and answers like the Win32 calls
// below (the length written, or the size it needs when the buffer is too small, or 0 on failure).
template <class Read>
std::optional<std::wstring> grow_read(Read read) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 8; ++attempt) {
    const DWORD n = read(buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(std::max<std::size_t>(n + 1, buffer.size() * 2));
  }
  return std::nullopt;
}

std::optional<std::string> executable_folder() {
  auto exe = grow_read([](wchar_t* b, DWORD size) {
    const DWORD n = GetModuleFileNameW(nullptr, b, size);
    // Truncation is reported as a full buffer, not as the size needed.
    return n == size ? size : n;
  });
  if (!exe) return std::nullopt;
  auto parent = parent_folder(drop_verbatim_prefix(*exe));
  if (!parent) return std::nullopt;
  return folder_text(std::move(*parent));
}

std::optional<std::string> temp_folder() {
  auto temp = grow_read([](wchar_t* b, DWORD size) { return GetTempPathW(size, b); });
  if (!temp) return std::nullopt;
  return folder_text(std::move(*temp));
}

class KnownFolderPaths final : public modules::PathPlatform {
 public:
  std::optional<std::string> folder(BaseDirectory directory) const override {
    switch (directory) {
      case BaseDirectory::Audio:
        return known_folder(FOLDERID_Music);
      case BaseDirectory::Cache:
      case BaseDirectory::LocalData:
        return known_folder(FOLDERID_LocalAppData);
      case BaseDirectory::Config:
      case BaseDirectory::Data:
        return known_folder(FOLDERID_RoamingAppData);
      case BaseDirectory::Document:
        return known_folder(FOLDERID_Documents);
      case BaseDirectory::Download:
        return known_folder(FOLDERID_Downloads);
      case BaseDirectory::Picture:
        return known_folder(FOLDERID_Pictures);
      case BaseDirectory::Public:
        return known_folder(FOLDERID_Public);
      case BaseDirectory::Video:
        return known_folder(FOLDERID_Videos);
      case BaseDirectory::Resource:
        return executable_folder();
      case BaseDirectory::Temp:
        return temp_folder();
      case BaseDirectory::Desktop:
        return known_folder(FOLDERID_Desktop);
      case BaseDirectory::Home:
        return known_folder(FOLDERID_Profile);
      case BaseDirectory::Template:
        return known_folder(FOLDERID_Templates);
      default:
        // Executable, Font and Runtime have no Windows folder; the App* folders are built above.
        return std::nullopt;
    }
  }

  std::string current_directory() const override {
    auto current = grow_read([](wchar_t* b, DWORD size) { return GetCurrentDirectoryW(size, b); });
    return current ? folder_text(std::move(*current)) : std::string("C:\\");
  }

  char separator() const override { return '\\'; }
};

}  // namespace

std::shared_ptr<const modules::PathPlatform> known_folder_paths() {
  static const auto paths = std::make_shared<const KnownFolderPaths>();
  return paths;
}

}  // namespace velomarch::windows
