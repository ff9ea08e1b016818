#include "platform/windows/opener/windows_opener.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/windows/hresult.hpp"
#include "platform/windows/opener/path_text.hpp"
#include "platform/windows/system_message.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/win32/system_error.hpp"

namespace velomarch::windows {
namespace {
constexpr const char* kNulText = "strings passed to WinAPI cannot contain NULs";

bool has_nul(const std::wstring& text) { return text.find(L'\0') != std::wstring::npos; }

// COM for this worker thread while item lists are in use, released only if this call took it.
class ComScope {
 public:
  explicit ComScope(const ShellCalls& calls)
      : calls_(calls), initialized_(!check_hr(calls.co_initialize(), "CoInitialize")) {}
  ~ComScope() {
    if (initialized_) calls_.co_uninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  const ShellCalls& calls_;
  bool initialized_;
};

// Item lists freed however the request ends.
class ItemLists {
 public:
  explicit ItemLists(const ShellCalls& calls) : calls_(calls) {}
  ~ItemLists() {
    for (PIDLIST_ABSOLUTE list : lists_) calls_.free_item_list(list);
  }
  ItemLists(const ItemLists&) = delete;
  ItemLists& operator=(const ItemLists&) = delete;

  // Nothing when the shell cannot make one.
  PIDLIST_ABSOLUTE make(const std::wstring& path) {
    PIDLIST_ABSOLUTE list = calls_.create_item_list(path.c_str());
    if (list) lists_.push_back(list);
    return list;
  }

 private:
  const ShellCalls& calls_;
  std::vector<PIDLIST_ABSOLUTE> lists_;
};

Error not_convertible(const std::wstring& path) {
  return Error{"Failed to convert path '" + narrow(path) + "' to ITEMIDLIST"};
}

struct Folder {
  std::wstring path;
  std::vector<std::wstring> items;
};
}  // namespace

std::string hresult_text(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "(0x%08lX)", static_cast<unsigned long>(static_cast<DWORD>(hr)));
  std::string out = system_message(static_cast<DWORD>(hr));
  if (!out.empty()) out += ' ';
  return out + code;
}

bool WindowsOpener::is_directory(const std::wstring& path) const {
  const DWORD attributes = calls_.file_attributes(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

Result<std::wstring> WindowsOpener::absolute(const std::wstring& path) const {
  if (path.empty()) return Error{"cannot make an empty path absolute"};
  if (has_nul(path)) return Error{kNulText};
  std::wstring buffer(MAX_PATH, L'\0');
  // The size asked for may grow if the current directory changes in between; ask again then.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD n = calls_.full_path_name(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0) return Error{error_text(calls_.last_error())};
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.assign(n, L'\0');
  }
  return Error{error_text(ERROR_FILENAME_EXCED_RANGE)};
}

Status WindowsOpener::execute(const std::wstring& file, const wchar_t* parameters, bool as_folder) const {
  // ShellExecuteExW may hand the request to shell extensions that are COM objects, so Microsoft asks
  // for COM on the calling thread; the opener calls from the task runtime's workers.
  ComScope com(calls_);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // NOASYNC: the request is handed over before this worker thread, or its COM scope, goes away;
  // CLASSNAME: lpClass is read only with it.
  info.fMask = SEE_MASK_NOASYNC | (as_folder ? SEE_MASK_CLASSNAME : 0);
  info.hwnd = nullptr;
  info.lpVerb = as_folder ? L"explore" : nullptr;
  info.lpFile = file.c_str();
  info.lpParameters = parameters;
  info.lpDirectory = nullptr;
  info.nShow = SW_SHOWNORMAL;
  info.lpClass = as_folder ? L"folder" : nullptr;
  if (!calls_.shell_execute(&info)) return Error{error_text(calls_.last_error())};
  return {};
}

Status WindowsOpener::open_folder(const std::wstring& folder) const {
  auto path = absolute(drop_verbatim_prefix(folder));
  if (!path) return Error{path.error()};
  ComScope com(calls_);
  ItemLists lists(calls_);
  PIDLIST_ABSOLUTE list = lists.make(path.value());
  if (!list) return not_convertible(path.value());
  PCUITEMID_CHILD item = reinterpret_cast<PCUITEMID_CHILD>(list);
  const HRESULT hr = calls_.open_folder_and_select(list, 1, &item, 0);
  if (check_hr(hr, "SHOpenFolderAndSelectItems")) return Error{hresult_text(hr)};
  return {};
}

Status WindowsOpener::open_default(const std::string& target) {
  const std::wstring file = widen(target);
  // The shell would see only the text before a NUL, which is not what passed the scope.
  if (has_nul(file)) return Error{kNulText};
  if (is_directory(file)) {
    if (open_folder(file)) return {};
    return execute(file, nullptr, true);
  }
  return execute(file, nullptr, false);
}

Status WindowsOpener::open_with(const std::string& program, const std::string& target) {
  const std::wstring file = widen(program);
  // Quoted when needed, so a target with blanks stays one argument and cannot add options.
  const std::wstring parameters = command_line_argument(widen(target));
  if (has_nul(file) || has_nul(parameters)) return Error{kNulText};
  return execute(file, parameters.c_str(), false);
}

Status WindowsOpener::reveal(const std::vector<std::string>& paths) {
  if (paths.empty()) return {};
  // The form of every path is checked before the file system is asked about any of them, so the
  // answer to a list cannot tell which of its local paths exist.
  std::vector<std::wstring> absolute_paths;
  for (const std::string& text : paths) {
    auto path = absolute(drop_verbatim_prefix(widen(text)));
    if (!path) return Error{path.error()};
    // Checked on the absolute text, which the system made without touching the file system: a
    // relative path under a share's current folder is refused as well.
    if (is_network_or_device_path(path.value()))
      return Error{"Not allowed to reveal network or device path " + narrow(path.value())};
    if (!parent_folder(path.value())) return Error{"Path doesn't have a parent: " + narrow(path.value())};
    absolute_paths.push_back(std::move(path).value());
  }
  for (const std::wstring& path : absolute_paths)
    if (calls_.file_attributes(path.c_str()) == INVALID_FILE_ATTRIBUTES) return Error{"path doesn't exist"};

  // One Explorer window per folder, in the order the folders first appear.
  std::vector<Folder> folders;
  for (std::wstring& path : absolute_paths) {
    auto parent = parent_folder(path);
    auto it = std::find_if(folders.begin(), folders.end(), [&](const Folder& f) { return f.path == *parent; });
    if (it == folders.end()) it = folders.insert(folders.end(), Folder{std::move(*parent), {}});
    it->items.push_back(std::move(path));
  }

  ComScope com(calls_);
  for (const Folder& folder : folders) {
    ItemLists lists(calls_);
    PIDLIST_ABSOLUTE folder_list = lists.make(folder.path);
    if (!folder_list) return not_convertible(folder.path);
    std::vector<PCUITEMID_CHILD> items;
    for (const std::wstring& item : folder.items) {
      PIDLIST_ABSOLUTE list = lists.make(item);
      if (!list) return not_convertible(item);
      items.push_back(reinterpret_cast<PCUITEMID_CHILD>(list));
    }
    const HRESULT hr = calls_.open_folder_and_select(folder_list, static_cast<UINT>(items.size()), items.data(), 0);
    if (hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)) {
      // Explorer could not select the items: open the folder alone.
      if (auto done = execute(folder.path, nullptr, is_directory(folder.items.front())); !done) return done;
    } else if (check_hr(hr, "SHOpenFolderAndSelectItems")) {
      return Error{hresult_text(hr)};
    }
  }
  return {};
}

std::shared_ptr<opener::OpenerPlatform> make_windows_opener() { return std::make_shared<WindowsOpener>(); }

}  // namespace velomarch::windows
