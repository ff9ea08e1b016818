// The opener's Windows calls: the path checks for real on temporary folders and files, and the
// shell calls recorded instead of opening Explorer windows or launching programs.
#include "platform/windows/opener/windows_opener.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "platform/windows/win32/system_error.hpp"
#include "platform/windows/wide_text.hpp"

namespace velomarch::windows {
namespace {

// Narrows a wide string for the log, writing "-" for a null pointer, so absent fields read as
// "parameters=-".
std::string text(const wchar_t* w) { return w ? narrow(w) : std::string("-"); }

// The real path calls; the shell calls write a line each instead of acting.
class RecordedShell {
 public:
  // Starts from the system calls, so path checks such as file attributes stay real, then replaces
  // the COM and shell calls with recorders. The lambdas capture this, so this object must outlive
  // every opener given these calls.
  ShellCalls calls() {
    ShellCalls c = system_shell_calls();
    c.co_initialize = [this] {
      log.push_back("CoInitialize");
      return S_OK;
    };
    c.co_uninitialize = [this] { log.push_back("CoUninitialize"); };
    // Logs each request. It returns nullptr for the unconvertible path, and otherwise a heap
    // std::wstring holding the path in place of an item list.
    c.create_item_list = [this](PCWSTR path) -> PIDLIST_ABSOLUTE {
      log.push_back("ILCreateFromPathW " + narrow(path));
      if (unconvertible == path) return nullptr;
      // Stands for an item list; only this fake reads it.
      auto* list = reinterpret_cast<PIDLIST_ABSOLUTE>(new std::wstring(path));
      return list;
    };
    // Deletes the std::wstring made above, so each created list must be freed exactly once;
    // RevealFallback checks that by counting log lines.
    c.free_item_list = [this](PIDLIST_ABSOLUTE list) {
      auto* path = reinterpret_cast<std::wstring*>(list);
      log.push_back("ILFree " + narrow(*path));
      delete path;
    };
    // Reads the folder and items back as the fake's strings and logs them in one line. It answers
    // from open_results front first, removing each answer as it is used, then S_OK once the list
    // is empty.
    c.open_folder_and_select = [this](PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items, DWORD flags) {
      std::string line = "SHOpenFolderAndSelectItems " + narrow(*reinterpret_cast<const std::wstring*>(folder)) + " [";
      for (UINT i = 0; i < count; ++i)
        line += (i ? ", " : "") + narrow(*reinterpret_cast<const std::wstring*>(items[i]));
      log.push_back(line + "] flags=" + std::to_string(flags));
      const HRESULT hr = open_results.empty() ? S_OK : open_results.front();
      if (!open_results.empty()) open_results.erase(open_results.begin());
      return hr;
    };
    // Fails the test if any fixed field differs, then logs the varying ones.
    c.shell_execute = [this](SHELLEXECUTEINFOW* info) {
      // The fixed part of every call.
      EXPECT_EQ(info->cbSize, 112u);
      // SEE_MASK_CLASSNAME is expected only when a class is given.
      const ULONG mask = SEE_MASK_NOASYNC | (info->lpClass ? SEE_MASK_CLASSNAME : 0);
      EXPECT_EQ(info->fMask, mask);
      EXPECT_EQ(info->hwnd, nullptr);
      EXPECT_EQ(info->lpDirectory, nullptr);
      EXPECT_EQ(info->nShow, SW_SHOWNORMAL);
      log.push_back("ShellExecuteExW file=" + text(info->lpFile) + " parameters=" + text(info->lpParameters) +
                    " verb=" + text(info->lpVerb) + " class=" + text(info->lpClass));
      // A failed call is reported through last_error below, in the way GetLastError follows a
      // failed ShellExecuteExW.
      return execute_error ? FALSE : TRUE;
    };
    c.last_error = [this] { return execute_error; };
    return c;
  }

  std::vector<std::string> log;
  std::vector<HRESULT> open_results;  // answers of SHOpenFolderAndSelectItems in turn, then S_OK
  std::wstring unconvertible;         // ILCreateFromPathW fails for this path
  DWORD execute_error = 0;            // non-zero: ShellExecuteExW fails with it
};

// A fresh folder with files in two subfolders, removed afterwards.
class OpenerFiles : public ::testing::Test {
 protected:
  // The folder name joins the process id and the tick count, so concurrent or repeated runs get
  // different folders. CREATE_NEW fails if a file already exists.
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    std::wstring root_w = std::wstring(temp) + L"velomarch-opener-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                          std::to_wstring(GetTickCount64());
    root = narrow(root_w);
    // The order matters: the root comes first, and \one comes before \one\sub.
    for (const char* dir : {"", "\\one", "\\two", "\\one\\sub"})
      ASSERT_TRUE(CreateDirectoryW(widen(root + dir).c_str(), nullptr)) << root + dir;
    for (const char* file : {"\\one\\a.txt", "\\one\\b.txt", "\\two\\c.txt"}) {
      HANDLE h = CreateFileW(widen(root + file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
      ASSERT_NE(h, INVALID_HANDLE_VALUE) << root + file;
      CloseHandle(h);
    }
  }
  // Files go first and folders deepest first, because RemoveDirectoryW removes only empty folders.
  // Failures here are ignored.
  void TearDown() override {
    for (const char* file : {"\\one\\a.txt", "\\one\\b.txt", "\\two\\c.txt"}) DeleteFileW(widen(root + file).c_str());
    for (const char* dir : {"\\one\\sub", "\\one", "\\two", ""}) RemoveDirectoryW(widen(root + dir).c_str());
  }

  // Relative paths start with a backslash, as in "\\one\\a.txt".
  std::string path(const char* relative) const { return root + relative; }
  // Each call builds a fresh opener on freshly recorded calls and returns "ok" or the error text,
  // so results compare as strings.
  std::string reveal(const std::vector<std::string>& paths) {
    auto done = WindowsOpener(shell.calls()).reveal(paths);
    return done ? "ok" : done.error();
  }

  std::string root;
  RecordedShell shell;
};

using Log = std::vector<std::string>;

TEST_F(OpenerFiles, TwoFilesOfOneFolderOpenOneWindowWithBothSelected) {
  EXPECT_EQ(reveal({path("\\one\\a.txt"), path("\\one\\b.txt")}), "ok");
  const std::string one = path("\\one"), a = path("\\one\\a.txt"), b = path("\\one\\b.txt");
  // One COM session. An item list is made for the folder and then for each file, there is a single
  // open with both files, the lists are freed in creation order, and COM is uninitialized last.
  EXPECT_EQ(shell.log,
            (Log{"CoInitialize", "ILCreateFromPathW " + one, "ILCreateFromPathW " + a, "ILCreateFromPathW " + b,
                 "SHOpenFolderAndSelectItems " + one + " [" + a + ", " + b + "] flags=0", "ILFree " + one,
                 "ILFree " + a, "ILFree " + b, "CoUninitialize"}));
}

TEST_F(OpenerFiles, FilesOfTwoFoldersOpenTwoWindowsInTheOrderTheFoldersFirstAppear) {
  // Written three ways that all name files of the two folders.
  EXPECT_EQ(reveal({path("\\two\\c.txt"), "\\\\?\\" + path("\\one\\a.txt"), path("\\one\\sub\\..\\b.txt")}), "ok");
  const std::string one = path("\\one"), two = path("\\two");
  Log opened;
  for (const auto& line : shell.log)
    if (line.rfind("SHOpenFolderAndSelectItems", 0) == 0) opened.push_back(line);
  // The verbatim prefix and the ".." segment are normalised away, so a.txt and b.txt join under
  // \one. \two is opened first because its file came first.
  EXPECT_EQ(opened, (Log{"SHOpenFolderAndSelectItems " + two + " [" + path("\\two\\c.txt") + "] flags=0",
                         "SHOpenFolderAndSelectItems " + one + " [" + path("\\one\\a.txt") + ", " +
                             path("\\one\\b.txt") + "] flags=0"}));
  EXPECT_EQ(shell.log.front(), "CoInitialize");
  EXPECT_EQ(shell.log.back(), "CoUninitialize");
}

TEST_F(OpenerFiles, AFolderIsRevealedInItsOwnParent) {
  EXPECT_EQ(reveal({path("\\one\\sub\\")}), "ok");
  // Index 3 follows CoInitialize and the item lists for the parent and the folder itself.
  EXPECT_EQ(shell.log.at(3), "SHOpenFolderAndSelectItems " + path("\\one") + " [" + path("\\one\\sub\\") + "] flags=0");
}

struct RefusalCase {
  const char* name;
  std::vector<std::string> paths;  // "@" is replaced by the temporary folder
  std::string error;               // likewise
};

// Combines the temporary files with one refusal case per instantiation.
class RevealRefusals : public OpenerFiles, public ::testing::WithParamInterface<RefusalCase> {};

// The first path that fails ends the request before any shell call.
TEST_P(RevealRefusals, FailBeforeAnythingOpens) {
  auto expand = [&](std::string s) {
    // Replaces only the first '@'.
    if (auto at = s.find('@'); at != std::string::npos) s.replace(at, 1, root);
    return s;
  };
  std::vector<std::string> paths;
  for (const auto& p : GetParam().paths) paths.push_back(expand(p));
  EXPECT_EQ(reveal(paths), expand(GetParam().error));
  // The log is empty, so not even CoInitialize was called.
  EXPECT_EQ(shell.log, Log{});
}

INSTANTIATE_TEST_SUITE_P(
    Opener, RevealRefusals,
    ::testing::Values(RefusalCase{"Empty", {""}, "cannot make an empty path absolute"},
                      RefusalCase{"OnlyTheVerbatimPrefix", {"\\\\?\\"}, "cannot make an empty path absolute"},
                      RefusalCase{"Missing", {"@\\one\\missing.txt"}, "path doesn't exist"},
                      RefusalCase{"SecondMissing", {"@\\one\\a.txt", "@\\nowhere\\x"}, "path doesn't exist"},
                      RefusalCase{"DriveRoot", {"C:\\"}, "Path doesn't have a parent: C:\\"},
                      RefusalCase{"RootAfterGoodFile", {"@\\one\\a.txt", "C:\\"}, "Path doesn't have a parent: C:\\"},
                      // The form of every path is checked before any is looked up: a missing
                      // path ahead of a malformed one says nothing of the missing one.
                      RefusalCase{"EmptyAfterMissing", {"@\\missing", ""}, "cannot make an empty path absolute"},
                      RefusalCase{"RootAfterMissing", {"@\\missing", "C:\\"}, "Path doesn't have a parent: C:\\"},
                      RefusalCase{"ShareAfterMissing", {"@\\missing", "\\\\x\\y"},
                                  "Not allowed to reveal network or device path \\\\x\\y"}),
    [](const auto& info) { return std::string(info.param.name); });

// A share is refused on its text alone: not even its existence is asked, which would open a
// connection to the host and offer it the user's credentials. Local drive paths go on as before.
TEST_F(OpenerFiles, NetworkAndDevicePathsAreRefusedWithoutBeingTouched) {
  std::vector<std::string> asked;
  ShellCalls calls = shell.calls();
  // Wraps the real attribute lookup so every path whose existence is asked is recorded.
  const auto real_attributes = calls.file_attributes;
  calls.file_attributes = [&](LPCWSTR p) {
    asked.push_back(narrow(p));
    return real_attributes(p);
  };
  const auto reveal_with = [&](const std::vector<std::string>& paths) {
    auto done = WindowsOpener(calls).reveal(paths);
    return done ? std::string("ok") : done.error();
  };
  // Backslash, forward-slash and verbatim UNC shares, plus a device path. Each comes after a good
  // local file, and rfind at 0 checks that the error starts with the expected prefix.
  for (const char* refused : {"\\\\host\\share\\x", "//host/share/x", "\\\\?\\UNC\\host\\share\\x", "\\\\.\\pipe\\x"}) {
    EXPECT_EQ(
        reveal_with({path("\\one\\a.txt"), refused}).rfind("Not allowed to reveal network or device path \\\\", 0), 0u)
        << refused;
  }
  // The full message names the refused path as it was given.
  EXPECT_EQ(reveal_with({"\\\\host\\share\\x"}), "Not allowed to reveal network or device path \\\\host\\share\\x");
  // Not even the local file ahead of each refused one was looked at, and nothing was opened.
  EXPECT_EQ(asked, std::vector<std::string>{});
  EXPECT_EQ(shell.log, Log{});
  // With no share in the request, the same wrapped calls still reveal the file.
  EXPECT_EQ(reveal_with({path("\\one\\a.txt")}), "ok");
}

TEST_F(OpenerFiles, ANulIsFoundWhereverItIs) {
  // Built with std::string(1, '\0'), because a literal's NUL would end the string early.
  const std::string with_nul = path("\\one\\a.txt") + std::string(1, '\0') + "x";
  EXPECT_EQ(reveal({with_nul}), "strings passed to WinAPI cannot contain NULs");
  auto opener = WindowsOpener(shell.calls());
  EXPECT_EQ(opener.open_default("https://x/" + std::string(1, '\0') + "y").error(),
            "strings passed to WinAPI cannot contain NULs");
  EXPECT_EQ(opener.open_with("notepad.exe", with_nul).error(), "strings passed to WinAPI cannot contain NULs");
  // Nothing is logged, so the NUL check comes before CoInitialize in all three calls.
  EXPECT_EQ(shell.log, Log{});
}

struct OpenerFallbackCase {
  const char* name;
  const char* first;     // the folder's first path, under the temporary folder
  HRESULT open_result;   // of SHOpenFolderAndSelectItems
  DWORD execute_error;   // of the fallback's ShellExecuteExW
  const char* fallback;  // the fallback call's verb and class, "" when none is made
  // Whether the whole request is expected to fail.
  bool fails;
};

class RevealFallback : public OpenerFiles, public ::testing::WithParamInterface<OpenerFallbackCase> {};

TEST_P(RevealFallback, OpensTheFolderAloneOnlyWhenExplorerCannotFindTheItems) {
  const OpenerFallbackCase& c = GetParam();
  // Only the first folder's open gets the scripted answer; the second gets S_OK.
  shell.open_results = {c.open_result};
  shell.execute_error = c.execute_error;
  const std::string outcome = reveal({path(c.first), path("\\two\\c.txt")});
  if (!c.fails) {
    EXPECT_EQ(outcome, "ok");
  } else if (c.open_result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
    EXPECT_EQ(outcome, error_text(c.execute_error));
  } else {
    EXPECT_EQ(outcome, hresult_text(c.open_result));
  }
  Log executed, opened;
  int created = 0, freed = 0;
  for (const auto& line : shell.log) {
    if (line.rfind("ShellExecuteExW", 0) == 0) executed.push_back(line);
    if (line.rfind("SHOpenFolderAndSelectItems", 0) == 0) opened.push_back(line);
    created += line.rfind("ILCreateFromPathW", 0) == 0;
    freed += line.rfind("ILFree", 0) == 0;
  }
  // The fallback opens the first folder with no parameters. When the first item is itself a folder
  // (\one\sub), it uses verb explore and class folder.
  if (*c.fallback)
    EXPECT_EQ(executed, Log{"ShellExecuteExW file=" + path("\\one") + " parameters=- " + c.fallback});
  else
    EXPECT_EQ(executed, Log{});
  // A failed folder ends the request: the second folder is not opened.
  EXPECT_EQ(opened.size(), c.fails ? 1u : 2u);
  // Every item list is freed, even when the request fails.
  EXPECT_EQ(created, freed);
  EXPECT_EQ(shell.log.back(), "CoUninitialize");
}

INSTANTIATE_TEST_SUITE_P(
    Opener, RevealFallback,
    ::testing::Values(OpenerFallbackCase{"FileNotFoundOpensTheFolder", "\\one\\a.txt",
                                         HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0, "verb=- class=-", false},
                      OpenerFallbackCase{"AsAFolderWhenTheFirstItemIsOne", "\\one\\sub",
                                         HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), 0, "verb=explore class=folder",
                                         false},
                      OpenerFallbackCase{"FallbackFailure", "\\one\\a.txt", HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
                                         ERROR_ACCESS_DENIED, "verb=- class=-", true},
                      OpenerFallbackCase{"OtherFailure", "\\one\\a.txt", E_FAIL, 0, "", true},
                      OpenerFallbackCase{"AccessDenied", "\\one\\a.txt", E_ACCESSDENIED, 0, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenerFiles, AFolderWithoutAnItemListFailsNamingIt) {
  // The first folder, \two, succeeds; the second cannot be turned into an item list.
  shell.unconvertible = widen(path("\\one"));
  EXPECT_EQ(reveal({path("\\two\\c.txt"), path("\\one\\a.txt")}),
            "Failed to convert path '" + path("\\one") + "' to ITEMIDLIST");
  // The request stops at the failed folder: no list is made for a.txt and nothing is opened for
  // \one, but COM is still uninitialized.
  EXPECT_EQ(shell.log,
            (Log{"CoInitialize", "ILCreateFromPathW " + path("\\two"), "ILCreateFromPathW " + path("\\two\\c.txt"),
                 "SHOpenFolderAndSelectItems " + path("\\two") + " [" + path("\\two\\c.txt") + "] flags=0",
                 "ILFree " + path("\\two"), "ILFree " + path("\\two\\c.txt"), "ILCreateFromPathW " + path("\\one"),
                 "CoUninitialize"}));
}

TEST_F(OpenerFiles, AnEmptyListAsksNothing) {
  // An empty request succeeds without even initializing COM.
  EXPECT_EQ(reveal({}), "ok");
  EXPECT_EQ(shell.log, Log{});
}

TEST_F(OpenerFiles, AUrlOrFileGoesToShellExecuteWithTheDefaultVerb) {
  WindowsOpener opener(shell.calls());
  EXPECT_TRUE(opener.open_default("https://example.com/a?b#c"));
  EXPECT_TRUE(opener.open_default(path("\\one\\a.txt")));
  // Each call has its own CoInitialize and CoUninitialize pair around a single ShellExecuteExW
  // with no verb or class.
  EXPECT_EQ(shell.log,
            (Log{"CoInitialize", "ShellExecuteExW file=https://example.com/a?b#c parameters=- verb=- class=-",
                 "CoUninitialize", "CoInitialize",
                 "ShellExecuteExW file=" + path("\\one\\a.txt") + " parameters=- verb=- class=-", "CoUninitialize"}));
}

TEST_F(OpenerFiles, AFolderOpensSelectingItselfThenFallsBackToExplore) {
  WindowsOpener opener(shell.calls());
  const std::string one = path("\\one");
  EXPECT_TRUE(opener.open_default("\\\\?\\" + one));
  // A folder is opened in itself with itself selected, and the verbatim prefix is removed.
  EXPECT_EQ(shell.log,
            (Log{"CoInitialize", "ILCreateFromPathW " + one,
                 "SHOpenFolderAndSelectItems " + one + " [" + one + "] flags=0", "ILFree " + one, "CoUninitialize"}));
  shell.log.clear();
  // When the open fails, the folder is explored instead, and the call still succeeds.
  shell.open_results = {E_FAIL};
  EXPECT_TRUE(opener.open_default(one));
  EXPECT_EQ(shell.log.at(shell.log.size() - 2),
            "ShellExecuteExW file=" + one + " parameters=- verb=explore class=folder");
  EXPECT_EQ(shell.log.back(), "CoUninitialize");
}

TEST_F(OpenerFiles, ANamedProgramGetsTheTargetAsOneArgument) {
  WindowsOpener opener(shell.calls());
  EXPECT_TRUE(opener.open_with("firefox", "https://example.com/"));
  EXPECT_TRUE(opener.open_with("C:\\Program Files\\Editor\\edit.exe", "C:\\My Files\\a b.txt"));
  // The target is the only parameter. It is quoted only when it holds a space, as "C:\My Files\a
  // b.txt" does, while the program path goes into the file field as it is.
  EXPECT_EQ(shell.log,
            (Log{"CoInitialize", "ShellExecuteExW file=firefox parameters=https://example.com/ verb=- class=-",
                 "CoUninitialize", "CoInitialize",
                 "ShellExecuteExW file=C:\\Program Files\\Editor\\edit.exe parameters=\"C:\\My Files\\a b.txt\" verb=- "
                 "class=-",
                 "CoUninitialize"}));
}

TEST_F(OpenerFiles, AShellExecuteFailureCarriesTheSystemMessage) {
  shell.execute_error = ERROR_FILE_NOT_FOUND;
  WindowsOpener opener(shell.calls());
  EXPECT_EQ(opener.open_default("https://example.com/").error(), error_text(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(opener.open_with("nothing.exe", "x").error(), error_text(ERROR_FILE_NOT_FOUND));
  // The message carries the Windows error number, here 2.
  EXPECT_NE(error_text(ERROR_FILE_NOT_FOUND).find("(os error 2)"), std::string::npos);
}

TEST(OpenerHresultText, IsTheSystemMessageThenTheCodeInParentheses) {
  const std::string text = hresult_text(E_ACCESSDENIED);
  // The system message comes first and the code follows in hex, " (0x80070005)" being 13
  // characters.
  EXPECT_GT(text.size(), std::string(" (0x80070005)").size()) << text;
  EXPECT_EQ(text.substr(text.size() - 13), " (0x80070005)") << text;
  // A code with no system message gives the parenthesised code alone.
  EXPECT_EQ(hresult_text(static_cast<HRESULT>(0xA0001234)), "(0xA0001234)");
}

}  // namespace
}  // namespace velomarch::windows
