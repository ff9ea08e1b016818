/*
 * Builds the production call table, where each entry is a lambda that forwards its arguments and
 * result to the matching Win32 function unchanged.
 */
#include "platform/windows/opener/shell_calls.hpp"

namespace velomarch::windows {

ShellCalls system_shell_calls() {
  ShellCalls calls;
  calls.shell_execute = [](SHELLEXECUTEINFOW* info) { return ShellExecuteExW(info); };
  calls.co_initialize = [] { return CoInitialize(nullptr); };
  calls.co_uninitialize = [] { CoUninitialize(); };
  calls.create_item_list = [](PCWSTR path) { return ILCreateFromPathW(path); };
  calls.free_item_list = [](PIDLIST_ABSOLUTE list) { ILFree(list); };
  calls.open_folder_and_select = [](PCIDLIST_ABSOLUTE folder, UINT count, PCUITEMID_CHILD_ARRAY items, DWORD flags) {
    return SHOpenFolderAndSelectItems(folder, count, items, flags);
  };
  calls.full_path_name = [](LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* file_part) {
    return GetFullPathNameW(path, size, buffer, file_part);
  };
  calls.file_attributes = [](LPCWSTR path) { return GetFileAttributesW(path); };
  // GetLastError is per thread and overwritten by later calls, so this entry must be read right
  // after the failing entry.
  calls.last_error = [] { return GetLastError(); };
  return calls;
}

}  // namespace velomarch::windows
