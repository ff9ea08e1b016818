// The page API's path calls against the real bridge in the development host, whose base
// directories are the Linux user's folders.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/app_page.hpp"

namespace velomarch::browser_test {
namespace {

// Follows the XDG rule for the user's data folder. XDG_DATA_HOME counts only when it is set and
// absolute (starts with '/'), so a relative value such as "data" is ignored. Otherwise the folder
// is HOME plus "/.local/share", and it is just "/.local/share" when HOME is unset.
std::string local_data_folder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  return std::string(home ? home : "") + "/.local/share";
}

// These build the one-key object that `settled` turns a promise into, so an expected success or
// failure can be compared as plain data.
json::value resolved(const std::string& value) { return json::object{{"resolved", value}}; }
json::value rejected(const std::string& failure) { return json::object{{"rejected", failure}}; }

// The constructor loads the page, so each TEST_F starts on a freshly loaded page. call wraps the
// expression in settled, which turns a rejection into a value to compare instead of a thrown
// failure.
class PathPage : public ::testing::Test {
 protected:
  PathPage() { app.load(); }
  json::value call(const std::string& expression) { return app.eval(settled(expression)); }
  AppPage app;
};

TEST_F(PathPage, AppLogDirIsBelowTheUsersDataFolder) {
  EXPECT_EQ(call("__SHELL__.path.appLogDir()"), resolved(local_data_folder() + "/velomarch.com.app-windows/logs"));
}

TEST_F(PathPage, ResourcePathsStayInTheProgramsFolder) {
  // /proc/self/exe links to the running test binary, so its parent is the program's folder on
  // Linux.
  const std::string folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
  // Resolved resource paths stay under the folder: a '..' step becomes "_up_" and a drive root
  // becomes "_root_". A device name such as CON anywhere in the path is refused.
  EXPECT_EQ(call("__SHELL__.path.resolveResource('../x.txt')"), resolved(folder + "/_up_/x.txt"));
  EXPECT_EQ(call("__SHELL__.path.resolveResource('C:\\\\Windows\\\\x')"), resolved(folder + "/_root_/Windows/x"));
  EXPECT_EQ(call("__SHELL__.path.resolveResource('a/CON')"), rejected("invalid resource path: \"CON\" names a device"));
}

// Both are refused on this Linux host as well, because the path rules followed are those of
// Windows.
TEST_F(PathPage, FoldersWindowsDoesNotHaveAreUnknown) {
  EXPECT_EQ(call("__SHELL__.path.runtimeDir()"), rejected("unknown path"));
  EXPECT_EQ(call("__SHELL__.path.executableDir()"), rejected("unknown path"));
}

// In the C++ literals, 'C:\\\\a' reaches the page as the JS source 'C:\\a', which is the string
// C:\a. In the join example, '..' cancels 'a', which leaves b\c.txt with Windows separators.
TEST_F(PathPage, TextOperationsUseWindowsRules) {
  EXPECT_EQ(call("__SHELL__.path.join('a/', '../b', 'c.txt')"), resolved("b\\c.txt"));
  EXPECT_EQ(call("__SHELL__.path.normalize('C:/x/./y/../z/')"), resolved("C:\\x\\z\\"));
  EXPECT_EQ(call("__SHELL__.path.basename('C:\\\\a\\\\file.tar.gz', '.gz')"), resolved("file.tar"));
  EXPECT_EQ(call("__SHELL__.path.extname('.hidden')"), resolved(""));
  EXPECT_EQ(call("__SHELL__.path.dirname('\\\\\\\\server\\\\share\\\\x')"), resolved("\\\\server\\share\\"));
  EXPECT_EQ(call("__SHELL__.path.isAbsolute('C:foo')"), json::parse(R"({"resolved":false})"));
  // sep() is wrapped in Promise.resolve so that settled always receives a promise.
  EXPECT_EQ(call("Promise.resolve(__SHELL__.path.sep())"), resolved("\\"));
  EXPECT_EQ(call("__SHELL__.path.normalize(5)"),
            rejected("invalid args `path` for command `normalize`: invalid type: integer `5`, expected a string"));
}

}  // namespace
}  // namespace velomarch::browser_test
