// Path text for the opener: verbatim prefixes, parent folders, and program arguments that
// CommandLineToArgvW reads back unchanged.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "case_name.hpp"
#include "platform/windows/opener/path_text.hpp"

namespace velomarch::windows {
namespace {

struct TextCase {
  const wchar_t* in;
  const wchar_t* out;  // nullptr: nothing
};

class VerbatimPrefix : public ::testing::TestWithParam<TextCase> {};

TEST_P(VerbatimPrefix, IsDroppedKeepingTheRestUsable) {
  EXPECT_EQ(drop_verbatim_prefix(GetParam().in), GetParam().out);
}

const wchar_t* path_case_name(const TextCase& c) { return c.in; }

INSTANTIATE_TEST_SUITE_P(Opener, VerbatimPrefix,
                         ::testing::Values(TextCase{L"\\\\?\\C:\\a\\b.txt", L"C:\\a\\b.txt"},
                                           TextCase{L"\\\\?\\UNC\\server\\share\\x", L"\\\\server\\share\\x"},
                                           TextCase{L"C:\\a", L"C:\\a"}, TextCase{L"\\\\server\\s", L"\\\\server\\s"},
                                           TextCase{L"\\\\.\\C:\\a", L"\\\\.\\C:\\a"}, TextCase{L"\\\\?\\", L""},
                                           TextCase{L"", L""}),
                         case_names::by(path_case_name));

class ParentFolder : public ::testing::TestWithParam<TextCase> {};

TEST_P(ParentFolder, IsThePathWithoutItsLastComponent) {
  auto parent = parent_folder(GetParam().in);
  if (GetParam().out)
    EXPECT_EQ(parent, std::wstring(GetParam().out));
  else
    EXPECT_FALSE(parent) << std::string(parent->begin(), parent->end());
}

INSTANTIATE_TEST_SUITE_P(
    Opener, ParentFolder,
    ::testing::Values(TextCase{L"C:\\a\\b.txt", L"C:\\a"}, TextCase{L"C:\\a", L"C:\\"}, TextCase{L"C:\\a\\", L"C:\\"},
                      TextCase{L"C:\\a\\\\b", L"C:\\a"}, TextCase{L"C:/a/b", L"C:/a"}, TextCase{L"C:\\", nullptr},
                      TextCase{L"C:", nullptr}, TextCase{L"\\\\server\\share\\x", L"\\\\server\\share\\"},
                      TextCase{L"\\\\server\\share", nullptr}, TextCase{L"\\\\server\\share\\", nullptr},
                      TextCase{L"\\\\.\\C:\\x", L"\\\\.\\C:\\"}, TextCase{L"\\\\.\\C:", nullptr},
                      TextCase{L"\\", nullptr}),
    case_names::by(path_case_name));

struct PlaceCase {
  const wchar_t* path;
  bool network_or_device;
};

class PathPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PathPlace, SharesAndDevicesAreToldFromLocalPaths) {
  EXPECT_EQ(is_network_or_device_path(GetParam().path), GetParam().network_or_device);
}

INSTANTIATE_TEST_SUITE_P(Opener, PathPlace,
                         ::testing::Values(PlaceCase{L"\\\\host\\share\\x", true}, PlaceCase{L"//host/share/x", true},
                                           PlaceCase{L"\\/host\\share", true}, PlaceCase{L"\\\\.\\pipe\\x", true},
                                           PlaceCase{L"\\\\?\\GLOBALROOT\\x", true}, PlaceCase{L"C:\\a\\b", false},
                                           PlaceCase{L"C:/a", false}, PlaceCase{L"\\a\\b", false},
                                           PlaceCase{L"a", false}, PlaceCase{L"", false}));

class ProgramArgument : public ::testing::TestWithParam<TextCase> {};

TEST_P(ProgramArgument, StaysOneArgumentAsWritten) {
  const std::wstring argument = command_line_argument(GetParam().in);
  EXPECT_EQ(argument, GetParam().out);
  int count = 0;
  const std::wstring line = L"program.exe " + argument;
  LPWSTR* args = CommandLineToArgvW(line.c_str(), &count);
  ASSERT_TRUE(args);
  std::vector<std::wstring> read(args, args + count);
  LocalFree(args);
  EXPECT_EQ(read, (std::vector<std::wstring>{L"program.exe", GetParam().in}));
}

INSTANTIATE_TEST_SUITE_P(
    Opener, ProgramArgument,
    ::testing::Values(TextCase{L"https://example.com/a?b=c", L"https://example.com/a?b=c"},
                      TextCase{L"C:\\dir\\file.txt", L"C:\\dir\\file.txt"},
                      TextCase{L"https://x/ --new-window evil", L"\"https://x/ --new-window evil\""},
                      TextCase{L"C:\\My Files\\", L"\"C:\\My Files\\\\\""}, TextCase{L"", L"\"\""},
                      TextCase{L"say \"hi\"", L"\"say \\\"hi\\\"\""}, TextCase{L"a\\\"b", L"\"a\\\\\\\"b\""},
                      TextCase{L"tab\there", L"\"tab\there\""}),
    case_names::by(path_case_name));

}  // namespace
}  // namespace velomarch::windows
