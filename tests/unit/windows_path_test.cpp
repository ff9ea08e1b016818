// Expected values are Node's path.win32 answers, which page developers know, except where noted.
#include "core/windows_path.hpp"

#include <gtest/gtest.h>

#include "case_name.hpp"

namespace velomarch::windows_path {
namespace {

struct OnePathCase {
  const char* path;
  const char* normalized;
  const char* dirname;
  const char* basename;
  const char* extname;
  bool absolute;
};

class OnePath : public ::testing::TestWithParam<OnePathCase> {};

TEST_P(OnePath, EveryOperation) {
  const auto& c = GetParam();
  EXPECT_EQ(normalize(c.path), c.normalized) << c.path;
  EXPECT_EQ(dirname(c.path), c.dirname) << c.path;
  EXPECT_EQ(basename(c.path), c.basename) << c.path;
  EXPECT_EQ(extname(c.path), c.extname) << c.path;
  EXPECT_EQ(is_absolute(c.path), c.absolute) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnePath,
    ::testing::Values(
        OnePathCase{"", ".", ".", "", "", false}, OnePathCase{"C:", "C:.", "C:", "", "", false},
        OnePathCase{"C:foo", "C:foo", "C:", "foo", "", false}, OnePathCase{"C:\\", "C:\\", "C:\\", "", "", true},
        OnePathCase{"C:/", "C:\\", "C:/", "", "", true},
        OnePathCase{"c:/A/B/../C", "c:\\A\\C", "c:/A/B/..", "C", "", true},
        OnePathCase{"\\\\server\\share", "\\\\server\\share\\", "\\\\server\\share", "share", "", true},
        OnePathCase{"\\\\server\\share\\", "\\\\server\\share\\", "\\\\server\\share\\", "share", "", true},
        OnePathCase{"//server/share/x/", "\\\\server\\share\\x\\", "//server/share/", "x", "", true},
        // ".." stops at the share's root.
        OnePathCase{"\\\\server\\share\\a\\..\\..", "\\\\server\\share\\", "\\\\server\\share\\a\\..", "..", "", true},
        // One name after "\\" is no share: a rooted path.
        OnePathCase{"\\\\server", "\\server", "\\", "server", "", true},
        OnePathCase{"\\\\.\\COM1\\x\\..", "\\\\.\\COM1", "\\\\.\\COM1\\x", "..", "", true},
        OnePathCase{"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\b", "\\\\?\\C:\\a\\..", "b", "", true},
        OnePathCase{"a/../../b", "..\\b", "a/../..", "b", "", false},
        OnePathCase{"a/b/../../..", "..", "a/b/../..", "..", "", false},
        OnePathCase{"/a/b/", "\\a\\b\\", "/a", "b", "", true},
        OnePathCase{"a\\\\b//c", "a\\b\\c", "a\\\\b/", "c", "", false},
        OnePathCase{".hidden", ".hidden", ".", ".hidden", "", false},
        OnePathCase{"file.tar.gz", "file.tar.gz", ".", "file.tar.gz", ".gz", false},
        OnePathCase{"a.", "a.", ".", "a.", ".", false}, OnePathCase{".", ".", ".", ".", "", false},
        OnePathCase{"..", "..", ".", "..", "", false}, OnePathCase{"...", "...", ".", "...", ".", false},
        OnePathCase{"dir\\.hidden\\", "dir\\.hidden\\", "dir", ".hidden", "", false},
        OnePathCase{"C:..\\x", "C:..\\x", "C:..", "x", "", false},
        // Folding must not leave something Windows would read as a drive or a device.
        OnePathCase{"a/../c:x", ".\\c:x", "a/..", "c:x", "", false}, OnePathCase{"x:", "x:.", "x:", "", "", false},
        OnePathCase{"CON:x", ".\\CON:x", ".", "CON:x", "", false},
        // Node writes ".\CONC" too, from a slip in its device-name test; a name without a colon
        // names no device.
        OnePathCase{"CON", "CON", ".", "CON", "", false}, OnePathCase{"CONC", "CONC", ".", "CONC", "", false},
        OnePathCase{"d\xC3\xA9j\xC3\xA0/vu.txt", "d\xC3\xA9j\xC3\xA0\\vu.txt", "d\xC3\xA9j\xC3\xA0", "vu.txt", ".txt",
                    false}),
    case_names::by([](const OnePathCase& c) { return c.path; }));

struct ManyPathsCase {
  std::vector<std::string> parts;
  const char* expected;
};

class Join : public ::testing::TestWithParam<ManyPathsCase> {};

TEST_P(Join, JoinsThenNormalizes) { EXPECT_EQ(join(GetParam().parts), GetParam().expected); }

// Empty parts matter to joining and resolving, so they show.
std::string parts_case_name(const ManyPathsCase& c) {
  if (c.parts.empty()) return std::string("none");
  std::string name;
  for (const auto& part : c.parts) name += (part.empty() ? "empty" : part) + " ";
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Join,
                         ::testing::Values(ManyPathsCase{{}, "."}, ManyPathsCase{{""}, "."},
                                           ManyPathsCase{{"", ""}, "."}, ManyPathsCase{{"a", "b"}, "a\\b"},
                                           ManyPathsCase{{"a/", "/b/", "c\\"}, "a\\b\\c\\"},
                                           ManyPathsCase{{"C:", "x"}, "C:\\x"},
                                           ManyPathsCase{{"C:\\a", "..", "..", "b"}, "C:\\b"},
                                           ManyPathsCase{{"//server", "share"}, "\\\\server\\share\\"},
                                           ManyPathsCase{{"\\\\server", "share", "x"}, "\\\\server\\share\\x"},
                                           // A share only from the first part.
                                           ManyPathsCase{{"\\", "\\server\\share"}, "\\server\\share"},
                                           ManyPathsCase{{"a", "../../b"}, "..\\b"}, ManyPathsCase{{"", "C:"}, "C:."},
                                           ManyPathsCase{{"a", "", "b"}, "a\\b"}),
                         case_names::by(parts_case_name));

class Resolve : public ::testing::TestWithParam<ManyPathsCase> {};

TEST_P(Resolve, AgainstTheCurrentDirectory) {
  EXPECT_EQ(resolve(GetParam().parts, "C:\\Users\\me\\app"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Resolve,
    ::testing::Values(ManyPathsCase{{}, "C:\\Users\\me\\app"}, ManyPathsCase{{""}, "C:\\Users\\me\\app"},
                      ManyPathsCase{{"a"}, "C:\\Users\\me\\app\\a"}, ManyPathsCase{{"a", "..", ".."}, "C:\\Users\\me"},
                      ManyPathsCase{{"..\\..\\..\\.."}, "C:\\"}, ManyPathsCase{{"C:\\x", "y"}, "C:\\x\\y"},
                      ManyPathsCase{{"C:\\x", "\\y"}, "C:\\y"}, ManyPathsCase{{"C:\\x", "D:\\y", "z"}, "D:\\y\\z"},
                      // Another drive's relative path starts at its root.
                      ManyPathsCase{{"D:y"}, "D:\\y"}, ManyPathsCase{{"C:\\a", "D:x"}, "D:\\x"},
                      ManyPathsCase{{"c:y"}, "c:\\Users\\me\\app\\y"},
                      ManyPathsCase{{"d:\\a", "c:b"}, "c:\\Users\\me\\app\\b"},
                      ManyPathsCase{{"\\\\server\\share\\a", "..", ".."}, "\\\\server\\share\\"},
                      ManyPathsCase{{"//server/share", "x/"}, "\\\\server\\share\\x"},
                      ManyPathsCase{{"a/", "b/"}, "C:\\Users\\me\\app\\a\\b"},
                      ManyPathsCase{{"C:"}, "C:\\Users\\me\\app"}, ManyPathsCase{{"\\x"}, "C:\\x"}),
    case_names::by(parts_case_name));

// The development host's current directory is a Linux one; it reads as a rooted path.
TEST(Resolve, LinuxCurrentDirectoryIsRooted) {
  EXPECT_EQ(resolve({"a"}, "/tmp"), "\\tmp\\a");
  EXPECT_EQ(resolve({"D:x"}, "/tmp"), "D:\\tmp\\x");
}

struct BasenameCase {
  const char* path;
  const char* ext;
  const char* expected;
};

class BasenameWithExt : public ::testing::TestWithParam<BasenameCase> {};

TEST_P(BasenameWithExt, DropsTheEnding) {
  const auto& c = GetParam();
  EXPECT_EQ(basename(c.path, c.ext), c.expected) << c.path << " / " << c.ext;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BasenameWithExt,
    ::testing::Values(BasenameCase{"file.tar.gz", ".gz", "file.tar"}, BasenameCase{"file.tar.gz", ".tar.gz", "file"},
                      BasenameCase{"file.tar.gz", "gz", "file.tar."}, BasenameCase{"file.tar.gz", ".GZ", "file.tar.gz"},
                      BasenameCase{"C:\\dir\\x.txt\\", ".txt", "x"}, BasenameCase{".txt", ".txt", ""},
                      BasenameCase{"a/.txt", ".txt", ".txt"}, BasenameCase{"x.txt", "x.txt", ""},
                      BasenameCase{"C:x.txt", ".txt", "x"}, BasenameCase{"file", "", "file"},
                      BasenameCase{"a.b", "c", "a.b"},
                      // Node answers "C/" and "//" here, keeping separators it drops everywhere else.
                      BasenameCase{"dir/C/", "xC", "C"}, BasenameCase{"//", "x", ""}),
    case_names::by([](const BasenameCase& c) { return std::string(c.path) + " " + c.ext; }));

}  // namespace
}  // namespace velomarch::windows_path
