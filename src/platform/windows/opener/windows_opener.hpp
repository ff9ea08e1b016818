#pragma once
// The opener's requests carried out by the Windows shell: ShellExecuteExW for URLs, files and
// programs, SHOpenFolderAndSelectItems for folders and revealed items. Runs on the task runtime's
// worker threads, which initialise COM for themselves while item lists are in use.
#include <memory>

#include "opener/opener_platform.hpp"
#include "platform/windows/opener/shell_calls.hpp"

namespace velomarch::windows {

class WindowsOpener final : public opener::OpenerPlatform {
 public:
  explicit WindowsOpener(ShellCalls calls = system_shell_calls()) : calls_(std::move(calls)) {}

  Status open_default(const std::string& target) override;
  Status open_with(const std::string& program, const std::string& target) override;
  Status reveal(const std::vector<std::string>& paths) override;

 private:
  bool is_directory(const std::wstring& path) const;
  Result<std::wstring> absolute(const std::wstring& path) const;
  Status execute(const std::wstring& file, const wchar_t* parameters, bool as_folder) const;
  Status open_folder(const std::wstring& folder) const;

  ShellCalls calls_;
};

// The opener's platform for this program: the real shell calls.
std::shared_ptr<opener::OpenerPlatform> make_windows_opener();

// "<system message> (0x80004005)": how failed shell item calls read.
std::string hresult_text(HRESULT hr);

}  // namespace velomarch::windows
