#pragma once
// The Win32 calls the opener makes, as a table: the product uses system_shell_calls(), tests put
// recorders in the places that would open Explorer windows or launch programs. Every entry may be
// called from any thread.
#include <shlobj.h>
#include <windows.h>

#include <functional>

namespace velomarch::windows {

struct ShellCalls {
  std::function<BOOL(SHELLEXECUTEINFOW* info)> shell_execute;
  std::function<HRESULT()> co_initialize;  // CoInitialize(nullptr)
  std::function<void()> co_uninitialize;
  std::function<PIDLIST_ABSOLUTE(PCWSTR path)> create_item_list;  // ILCreateFromPathW
  std::function<void(PIDLIST_ABSOLUTE list)> free_item_list;      // ILFree
  std::function<HRESULT(PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items, DWORD flags)>
      open_folder_and_select;
  std::function<DWORD(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* file_part)> full_path_name;
  std::function<DWORD(LPCWSTR path)> file_attributes;
  std::function<DWORD()> last_error;
};

ShellCalls system_shell_calls();

}  // namespace velomarch::windows
