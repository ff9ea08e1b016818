// The path module's base directories from the real Windows folders: known folders, this
// program's own folder and the temporary folder, as Wine's prefix lays them out.
#include "platform/windows/path/known_folder_paths.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/windows_path.hpp"
#include "modules/path_module.hpp"
#include "platform/windows/wide_text.hpp"

namespace velomarch::windows {
namespace {
using modules::BaseDirectory;

constexpr std::string_view kIdentifier = "velomarch.com.app-windows";

std::string environment(const wchar_t* name) {
  wchar_t buffer[MAX_PATH * 2];
  const DWORD n = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
  return n > 0 && n < MAX_PATH * 2 ? narrow(std::wstring_view(buffer, n)) : std::string();
}

std::string without_trailing_separator(std::string folder) {
  while (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  return folder;
}

bool is_folder(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(widen(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string resolve(int directory, std::optional<std::string_view> path = std::nullopt) {
  auto r = modules::resolve_directory(*known_folder_paths(), kIdentifier, static_cast<BaseDirectory>(directory), path);
  return r ? r.value() : "error: " + r.error();
}

TEST(KnownFolderPaths, AppLogIsInTheLocalApplicationDataFolder) {
  const std::string local = environment(L"LOCALAPPDATA");
  ASSERT_FALSE(local.empty());
  ASSERT_TRUE(is_folder(local)) << local;
  EXPECT_EQ(resolve(17), without_trailing_separator(local) + "\\velomarch.com.app-windows\\logs");
  EXPECT_EQ(resolve(15), without_trailing_separator(local) + "\\velomarch.com.app-windows");
  EXPECT_EQ(resolve(14), without_trailing_separator(environment(L"APPDATA")) + "\\velomarch.com.app-windows");
}

TEST(KnownFolderPaths, ResourceIsThisProgramsFolderAndStaysInside) {
  const std::string folder = resolve(11);
  ASSERT_TRUE(is_folder(folder)) << folder;
  EXPECT_NE(GetFileAttributesW(widen(folder + "\\velomarch_windows_tests.exe").c_str()), INVALID_FILE_ATTRIBUTES)
      << folder;
  EXPECT_EQ(resolve(11, "../x.txt"), folder + "\\_up_\\x.txt");
  EXPECT_EQ(resolve(11, "D:\\x.txt"), folder + "\\_root_\\x.txt");
  EXPECT_EQ(resolve(11, "CON"), "error: invalid resource path: \"CON\" names a device");
}

TEST(KnownFolderPaths, TempIsTheUsersTemporaryFolder) {
  const std::string temp = resolve(12);
  EXPECT_EQ(temp, without_trailing_separator(environment(L"TEMP")));
  EXPECT_TRUE(is_folder(temp)) << temp;
}

TEST(KnownFolderPaths, EveryOtherFolderIsAnAbsolutePath) {
  for (int directory : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 16, 18, 21, 23}) {
    const std::string folder = resolve(directory);
    EXPECT_TRUE(windows_path::is_absolute(folder)) << directory << ": " << folder;
    EXPECT_NE(folder.back(), '\\') << directory << ": " << folder;
  }
  EXPECT_EQ(resolve(21), without_trailing_separator(environment(L"USERPROFILE")));
}

TEST(KnownFolderPaths, NoFolderForExecutableFontAndRuntime) {
  for (int directory : {19, 20, 22}) EXPECT_EQ(resolve(directory), "error: unknown path") << directory;
}

TEST(KnownFolderPaths, RelativePathsResolveAgainstTheCurrentDirectory) {
  const std::string temp = resolve(12);
  wchar_t previous[MAX_PATH * 2];
  ASSERT_GT(GetCurrentDirectoryW(MAX_PATH * 2, previous), 0u);
  ASSERT_TRUE(SetCurrentDirectoryW(widen(temp).c_str()));
  const std::string current = known_folder_paths()->current_directory();
  SetCurrentDirectoryW(previous);
  EXPECT_EQ(current, temp);
  EXPECT_EQ(windows_path::resolve({"a", "..", "b"}, current), temp + "\\b");
}

}  // namespace
}  // namespace velomarch::windows
