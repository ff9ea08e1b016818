// The path module: base directories over a fake folder provider, the resource folder's
// inside-only rule, and the commands through the real bridge.
#include "modules/path_module.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "case_name.hpp"
#include "module_calls.hpp"
#include "modules/path_platform.hpp"

namespace velomarch::modules {
namespace {
using testing::call_command;
// Appended to platform folders to form the application folders, e.g. AppLog becomes
// ...\Local\velomarch.com.app-windows\logs.
constexpr std::string_view kIdentifier = "velomarch.com.app-windows";

// Folder provider from a fixed map: a directory missing from the map has no folder, the current
// directory is fixed, and '\\' is the separator.
class FakeFolders final : public PathPlatform {
 public:
  std::map<BaseDirectory, std::string> folders{
      {BaseDirectory::Audio, "C:\\Users\\me\\Music"},
      {BaseDirectory::Cache, "C:\\Users\\me\\AppData\\Local"},
      {BaseDirectory::Config, "C:\\Users\\me\\AppData\\Roaming"},
      {BaseDirectory::Data, "C:\\Users\\me\\AppData\\Roaming"},
      {BaseDirectory::LocalData, "C:\\Users\\me\\AppData\\Local"},
      {BaseDirectory::Document, "C:\\Users\\me\\Documents"},
      {BaseDirectory::Download, "C:\\Users\\me\\Downloads"},
      {BaseDirectory::Picture, "C:\\Users\\me\\Pictures"},
      {BaseDirectory::Public, "C:\\Users\\Public"},
      {BaseDirectory::Video, "C:\\Users\\me\\Videos"},
      {BaseDirectory::Resource, "C:\\Program Files\\VELOMARCH"},
      {BaseDirectory::Temp, "C:\\Users\\me\\AppData\\Local\\Temp"},
      {BaseDirectory::Desktop, "C:\\Users\\me\\Desktop"},
      // A platform that offered these would still not be asked for them.
      {BaseDirectory::Executable, "C:\\bin"},
      {BaseDirectory::Home, "C:\\Users\\me"},
      {BaseDirectory::Template, "C:\\Users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Templates"},
  };

  // A missing entry gives nullopt, which resolve_directory reports as "unknown path". An empty
  // string is reported the same way, as the test below shows.
  std::optional<std::string> folder(BaseDirectory directory) const override {
    auto it = folders.find(directory);
    if (it == folders.end()) return std::nullopt;
    return it->second;
  }
  // The base for the "resolve" command, e.g. {"a", "..", "b/"} resolves to C:\Users\me\work\b.
  std::string current_directory() const override { return "C:\\Users\\me\\work"; }
  char separator() const override { return '\\'; }
};

// Takes an int so cases can use the numbers the page sends. The cast checks no range, so only
// valid numbers 1 to 23 are passed here, while the command itself refuses 0 and 24.
Result<std::string> resolve(const PathPlatform& folders, int directory,
                            std::optional<std::string_view> path = std::nullopt) {
  return resolve_directory(folders, kIdentifier, static_cast<BaseDirectory>(directory), path);
}

// Flattens a Result into one comparable string, with failures prefixed by "error: ".
std::string answer(const Result<std::string>& r) { return r ? r.value() : "error: " + r.error(); }

struct DirectoryCase {
  int directory;
  const char* expected;
};

class EveryBaseDirectory : public ::testing::TestWithParam<DirectoryCase> {};

// The number alone selects the base directory, and no path is given.
TEST_P(EveryBaseDirectory, ResolvesToItsFolder) {
  FakeFolders folders;
  EXPECT_EQ(answer(resolve(folders, GetParam().directory)), GetParam().expected) << GetParam().directory;
}

// The page sends only the number; the names are for the case names.
constexpr const char* kDirectoryNames[] = {"",         "Audio",      "Cache",   "Config",       "Data",     "LocalData",
                                           "Document", "Download",   "Picture", "Public",       "Video",    "Resource",
                                           "Temp",     "AppConfig",  "AppData", "AppLocalData", "AppCache", "AppLog",
                                           "Desktop",  "Executable", "Font",    "Home",         "Runtime",  "Template"};

// AppConfig and AppData (13, 14) add the identifier to the Roaming folder. AppLocalData and
// AppCache (15, 16) add it to the Local folder, and AppLog (17) adds "\\logs" after that.
// Executable, Font and Runtime (19, 20, 22) are unknown even though FakeFolders maps Executable.
INSTANTIATE_TEST_SUITE_P(
    Table, EveryBaseDirectory,
    ::testing::Values(DirectoryCase{1, "C:\\Users\\me\\Music"}, DirectoryCase{2, "C:\\Users\\me\\AppData\\Local"},
                      DirectoryCase{3, "C:\\Users\\me\\AppData\\Roaming"},
                      DirectoryCase{4, "C:\\Users\\me\\AppData\\Roaming"},
                      DirectoryCase{5, "C:\\Users\\me\\AppData\\Local"}, DirectoryCase{6, "C:\\Users\\me\\Documents"},
                      DirectoryCase{7, "C:\\Users\\me\\Downloads"}, DirectoryCase{8, "C:\\Users\\me\\Pictures"},
                      DirectoryCase{9, "C:\\Users\\Public"}, DirectoryCase{10, "C:\\Users\\me\\Videos"},
                      DirectoryCase{11, "C:\\Program Files\\VELOMARCH"},
                      DirectoryCase{12, "C:\\Users\\me\\AppData\\Local\\Temp"},
                      DirectoryCase{13, "C:\\Users\\me\\AppData\\Roaming\\velomarch.com.app-windows"},
                      DirectoryCase{14, "C:\\Users\\me\\AppData\\Roaming\\velomarch.com.app-windows"},
                      DirectoryCase{15, "C:\\Users\\me\\AppData\\Local\\velomarch.com.app-windows"},
                      DirectoryCase{16, "C:\\Users\\me\\AppData\\Local\\velomarch.com.app-windows"},
                      DirectoryCase{17, "C:\\Users\\me\\AppData\\Local\\velomarch.com.app-windows\\logs"},
                      DirectoryCase{18, "C:\\Users\\me\\Desktop"}, DirectoryCase{19, "error: unknown path"},
                      DirectoryCase{20, "error: unknown path"}, DirectoryCase{21, "C:\\Users\\me"},
                      DirectoryCase{22, "error: unknown path"},
                      DirectoryCase{23, "C:\\Users\\me\\AppData\\Roaming\\Microsoft\\Windows\\Templates"}),
    case_names::by([](const DirectoryCase& c) { return kDirectoryNames[c.directory]; }));

// Removing LocalData breaks 5, AppLocalData (15) and AppLog (17). AppCache (16) still resolves, so
// it comes from the Cache folder. An empty Public folder counts as not found.
TEST(BaseDirectories, AFolderThePlatformCannotFindIsAnUnknownPath) {
  FakeFolders folders;
  folders.folders.erase(BaseDirectory::LocalData);
  folders.folders[BaseDirectory::Public] = "";
  EXPECT_EQ(answer(resolve(folders, 5)), "error: unknown path");
  EXPECT_EQ(answer(resolve(folders, 15)), "error: unknown path");
  EXPECT_EQ(answer(resolve(folders, 17)), "error: unknown path");
  EXPECT_EQ(answer(resolve(folders, 9)), "error: unknown path");
  EXPECT_EQ(answer(resolve(folders, 16)), "C:\\Users\\me\\AppData\\Local\\velomarch.com.app-windows");
}

// Only Resource uses the path: AppLog ignores "../x.txt", and "CON" is neither checked nor
// appended under Documents.
TEST(BaseDirectories, APathCountsOnlyUnderResource) {
  FakeFolders folders;
  EXPECT_EQ(answer(resolve(folders, 17, "../x.txt")), "C:\\Users\\me\\AppData\\Local\\velomarch.com.app-windows\\logs");
  EXPECT_EQ(answer(resolve(folders, 6, "CON")), "C:\\Users\\me\\Documents");
}

// Every folder is "/home/me/.local/share" and '/' joins the parts. The input path is split on both
// '\\' and '/', so "..\\a/b" becomes "_up_/a/b".
TEST(BaseDirectories, TheApplicationFoldersUseThePlatformsSeparator) {
  class LinuxFolders final : public PathPlatform {
   public:
    std::optional<std::string> folder(BaseDirectory) const override { return "/home/me/.local/share"; }
    std::string current_directory() const override { return "/"; }
    char separator() const override { return '/'; }
  } linux_folders;
  EXPECT_EQ(answer(resolve(linux_folders, 17)), "/home/me/.local/share/velomarch.com.app-windows/logs");
  EXPECT_EQ(answer(resolve(linux_folders, 11, "..\\a/b")), "/home/me/.local/share/_up_/a/b");
}

// expected is the suffix after the resource folder, or a full "error: " text.
struct ResourceCase {
  std::string path;
  const char* expected;  // below the resource folder, or the failure
};

class ResourcePath : public ::testing::TestWithParam<ResourceCase> {};

// A success is compared against the resource folder followed by the suffix, so every success stays
// inside that folder.
TEST_P(ResourcePath, StaysInsideTheFolder) {
  FakeFolders folders;
  const std::string result = answer(resolve(folders, 11, GetParam().path));
  const std::string expected = GetParam().expected;
  if (expected.starts_with("error: "))
    EXPECT_EQ(result, expected) << GetParam().path;
  else
    EXPECT_EQ(result, "C:\\Program Files\\VELOMARCH" + expected) << GetParam().path;
}

// ".." becomes "_up_" and a leading separator becomes "_root_" instead of leaving the folder.
// Empty and "." components vanish. A drive-relative "C:x" loses its drive, and "a:b" is read the
// same way, while "ab:c" fails on the colon. Device names match regardless of case, extension or
// trailing spaces ("Lpt1 .log"), but "console.log" does not. "..." and ".. " are refused, as are
// control characters, including an embedded NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, ResourcePath,
    ::testing::Values(
        ResourceCase{"../x.txt", "\\_up_\\x.txt"}, ResourceCase{"..\\..\\x.txt", "\\_up_\\_up_\\x.txt"},
        ResourceCase{"a/../../b", "\\a\\_up_\\_up_\\b"},
        ResourceCase{"assets/icons\\app.png", "\\assets\\icons\\app.png"}, ResourceCase{"./a/./b/", "\\a\\b"},
        ResourceCase{"a//b", "\\a\\b"}, ResourceCase{"", ""}, ResourceCase{".", ""},
        ResourceCase{"/etc/passwd", "\\_root_\\etc\\passwd"}, ResourceCase{"\\x", "\\_root_\\x"},
        // A drive is dropped: it cannot move the result to another folder or drive.
        ResourceCase{"C:x", "\\x"}, ResourceCase{"D:\\x", "\\_root_\\x"}, ResourceCase{"d:/../x", "\\_root_\\_up_\\x"},
        ResourceCase{"\\\\server\\share\\x", "\\_root_\\server\\share\\x"},
        ResourceCase{"//server/share/x", "\\_root_\\server\\share\\x"}, ResourceCase{".hidden", "\\.hidden"},
        ResourceCase{"file.tar.gz", "\\file.tar.gz"}, ResourceCase{"a.", "\\a."},
        ResourceCase{"caf\xC3\xA9.txt", "\\caf\xC3\xA9.txt"}, ResourceCase{"console.log", "\\console.log"},
        ResourceCase{"a/x:y", "error: invalid resource path: \":\" is not allowed in a file name"},
        ResourceCase{"a:b", "\\b"},
        ResourceCase{"ab:c", "error: invalid resource path: \":\" is not allowed in a file name"},
        ResourceCase{"\\\\?\\C:\\x", "error: invalid resource path: \"?\" is not allowed in a file name"},
        ResourceCase{"\\\\.\\COM1", "error: invalid resource path: \"COM1\" names a device"},
        ResourceCase{"CON", "error: invalid resource path: \"CON\" names a device"},
        ResourceCase{"x/nul.txt", "error: invalid resource path: \"nul.txt\" names a device"},
        ResourceCase{"Lpt1 .log", "error: invalid resource path: \"Lpt1 .log\" names a device"},
        ResourceCase{"...", "error: invalid resource path: \"...\" is not a file name"},
        ResourceCase{".. ", "error: invalid resource path: \".. \" is not a file name"},
        ResourceCase{std::string("a\0b", 3), "error: invalid resource path: control characters are not allowed"},
        ResourceCase{"a\nb", "error: invalid resource path: control characters are not allowed"},
        ResourceCase{"a*", "error: invalid resource path: \"*\" is not allowed in a file name"}),
    case_names::by([](const ResourceCase& c) { return c.path; }));

// The commands as the page sends them, through the bridge and the permission check.
class PathCommands : public ::testing::Test {
 protected:
  // FakeFolders gives the commands the same folders as the direct tests above, so the expected
  // texts match the table.
  PathCommands() : t(nullptr, std::make_shared<FakeFolders>()) {}
  // Prefixes the path plugin's key, and call_command returns the reply's JSON text or "error: "
  // with the failure.
  std::string call(std::string_view command, const json::value& args) {
    return call_command(t, "plugin:path|" + std::string(command), args);
  }
  testing::TestApp t;
};

// Answers are JSON strings, so each backslash shows doubled. A null path counts as no path.
// Unknown directory numbers get the same "unknown path" as in the direct tests.
TEST_F(PathCommands, ResolveDirectory) {
  EXPECT_EQ(call("resolve_directory", {{"directory", 17}}),
            R"("C:\\Users\\me\\AppData\\Local\\velomarch.com.app-windows\\logs")");
  EXPECT_EQ(call("resolve_directory", {{"directory", 11}, {"path", "../x.txt"}}),
            R"("C:\\Program Files\\VELOMARCH\\_up_\\x.txt")");
  EXPECT_EQ(call("resolve_directory", {{"directory", 11}, {"path", nullptr}}), R"("C:\\Program Files\\VELOMARCH")");
  for (int unknown : {19, 20, 22})
    EXPECT_EQ(call("resolve_directory", {{"directory", unknown}}), "error: unknown path");
}

// 0 and 24 fail the 1 to 23 range check, while -1 and a name fail earlier as not a u16. A resource
// path refusal arrives without the "invalid args" prefix, because it comes from the command itself
// and not from reading its arguments.
TEST_F(PathCommands, ResolveDirectoryArgumentFailures) {
  const std::string prefix = "error: invalid args `directory` for command `resolve_directory`: ";
  EXPECT_EQ(call("resolve_directory", json::object{}),
            prefix + "command resolve_directory missing required key directory");
  EXPECT_EQ(call("resolve_directory", {{"directory", 0}}),
            prefix + "invalid value: integer `0`, expected a base directory number from 1 to 23");
  EXPECT_EQ(call("resolve_directory", {{"directory", 24}}),
            prefix + "invalid value: integer `24`, expected a base directory number from 1 to 23");
  EXPECT_EQ(call("resolve_directory", {{"directory", -1}}), prefix + "invalid value: integer `-1`, expected u16");
  EXPECT_EQ(call("resolve_directory", {{"directory", "AppLog"}}),
            prefix + "invalid type: string \"AppLog\", expected u16");
  EXPECT_EQ(call("resolve_directory", {{"directory", 11}, {"path", 5}}),
            "error: invalid args `path` for command `resolve_directory`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(call("resolve_directory", {{"directory", 11}, {"path", "CON"}}),
            "error: invalid resource path: \"CON\" names a device");
}

// resolve starts from the current directory, and an empty list gives that directory. join lets
// "../b" cancel "a/". normalize turns '/' into '\\' and keeps a trailing separator. extname gives
// only the last extension. A given ext is cut from the base name, and a null ext counts as absent.
// "C:a" is drive-relative, so it is not absolute.
TEST_F(PathCommands, TextOperations) {
  EXPECT_EQ(call("resolve", {{"paths", {"a", "..", "b/"}}}), R"("C:\\Users\\me\\work\\b")");
  EXPECT_EQ(call("resolve", {{"paths", json::array{}}}), R"("C:\\Users\\me\\work")");
  EXPECT_EQ(call("join", {{"paths", {"a/", "../b", "c.txt"}}}), R"("b\\c.txt")");
  EXPECT_EQ(call("normalize", {{"path", "C:/a/./b/../c/"}}), R"("C:\\a\\c\\")");
  EXPECT_EQ(call("dirname", {{"path", "C:\\a\\b.txt"}}), R"("C:\\a")");
  EXPECT_EQ(call("extname", {{"path", "file.tar.gz"}}), R"(".gz")");
  EXPECT_EQ(call("basename", {{"path", "C:\\a\\file.tar.gz"}}), R"("file.tar.gz")");
  EXPECT_EQ(call("basename", {{"path", "C:\\a\\file.tar.gz"}, {"ext", ".gz"}}), R"("file.tar")");
  EXPECT_EQ(call("basename", {{"path", "C:\\a\\file.tar.gz"}, {"ext", nullptr}}), R"("file.tar.gz")");
  EXPECT_EQ(call("is_absolute", {{"path", "C:\\a"}}), "true");
  EXPECT_EQ(call("is_absolute", {{"path", "C:a"}}), "false");
}

// Argument failures name the key that failed: a null path, text where a list is expected, a number
// inside the list and a boolean ext.
TEST_F(PathCommands, TextOperationArgumentFailures) {
  EXPECT_EQ(call("normalize", json::object{}),
            "error: invalid args `path` for command `normalize`: command normalize missing required key path");
  EXPECT_EQ(call("dirname", {{"path", nullptr}}),
            "error: invalid args `path` for command `dirname`: invalid type: null, expected a string");
  EXPECT_EQ(call("join", {{"paths", "a"}}),
            "error: invalid args `paths` for command `join`: invalid type: string \"a\", expected a sequence");
  EXPECT_EQ(call("resolve", {{"paths", {"a", 1}}}),
            "error: invalid args `paths` for command `resolve`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(call("basename", {{"path", "a"}, {"ext", true}}),
            "error: invalid args `ext` for command `basename`: invalid type: boolean `true`, expected a string");
}

}  // namespace
}  // namespace velomarch::modules
