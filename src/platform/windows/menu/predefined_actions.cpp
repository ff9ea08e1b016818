#include "platform/windows/menu/predefined_actions.hpp"

#include <commctrl.h>

#include <map>
#include <vector>

#include "core/text_concat.hpp"
#include "platform/windows/hresult.hpp"
#include "platform/windows/wide_text.hpp"
#include "platform/windows/win32/win32_window.hpp"
#include "platform/windows/win32/window_icon.hpp"

namespace velomarch::windows {
namespace {
using modules::Predefined;

// Presses Ctrl and the key, then lets both go, into whatever has the keyboard focus.
void press_ctrl_and(WORD key) {
  std::vector<INPUT> inputs(4);
  for (auto& in : inputs) in.type = INPUT_KEYBOARD;
  inputs[0].ki.wVk = VK_CONTROL;
  inputs[1].ki.wVk = key;
  inputs[2].ki.wVk = key;
  inputs[2].ki.dwFlags = KEYEVENTF_KEYUP;
  inputs[3].ki.wVk = VK_CONTROL;
  inputs[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// A message box shows only icons of resources: the record's own icon needs a task dialog.
bool show_about_with_icon(const modules::Image& image, HWND window, const std::wstring& title,
                          const std::wstring& text) {
  const HICON icon = icon_from_rgba(image.rgba(), static_cast<int>(image.width()), static_cast<int>(image.height()));
  if (!icon) return false;
  TASKDIALOGCONFIG config{};
  config.cbSize = sizeof config;
  config.hwndParent = window;
  config.dwFlags = TDF_USE_HICON_MAIN | TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.dwCommonButtons = TDCBF_OK_BUTTON;
  config.pszWindowTitle = title.c_str();
  config.hMainIcon = icon;
  config.pszContent = text.c_str();
  const bool shown = !check_hr(TaskDialogIndirect(&config, nullptr, nullptr, nullptr), "TaskDialogIndirect");
  DestroyIcon(icon);
  return shown;
}

void show_about(const modules::MenuItem& item, HWND window) {
  const modules::AboutRecord about = item.about().value_or(modules::AboutRecord{});
  const std::wstring title = widen(item.text().empty() ? "About" : item.text());
  const std::wstring text = about_text(about);
  if (about.icon && show_about_with_icon(*about.icon, window, title, text)) return;
  MessageBoxW(window, text.c_str(), title.c_str(), MB_OK | MB_ICONINFORMATION);
}
}  // namespace

std::wstring about_text(const modules::AboutRecord& about) {
  std::string text = about.name.value_or("");
  const auto& version = about.version ? about.version : about.short_version;
  if (version) text.append(text.empty() ? "" : " ").append("version ").append(*version);
  auto line = [&](const std::string& s) {
    if (s.empty()) return;
    if (!text.empty()) text += "\n\n";
    text += s;
  };
  line(about.comments.value_or(""));
  if (!about.authors.empty()) {
    std::string authors = "Authors: ";
    for (std::size_t i = 0; i < about.authors.size(); ++i) authors.append(i ? ", " : "").append(about.authors[i]);
    line(authors);
  }
  line(about.copyright.value_or(""));
  line(about.license ? concat({"License: ", *about.license}) : std::string());
  if (about.website) line(about.website_label ? concat({*about.website_label, ": ", *about.website}) : *about.website);
  line(about.credits.value_or(""));
  return widen(text);
}

void run_predefined_action(const modules::MenuItem& item, HWND window, Win32EventLoop& loop) {
  switch (item.predefined()) {
    case Predefined::Copy:
      return press_ctrl_and('C');
    case Predefined::Cut:
      return press_ctrl_and('X');
    case Predefined::Paste:
      return press_ctrl_and('V');
    case Predefined::SelectAll:
      return press_ctrl_and('A');
    case Predefined::Undo:
      return press_ctrl_and('Z');
    case Predefined::Redo:
      return press_ctrl_and('Y');
    case Predefined::Minimize:
    case Predefined::Hide:
      ShowWindow(window, SW_MINIMIZE);
      return;
    case Predefined::Maximize:
      ShowWindow(window, IsZoomed(window) ? SW_RESTORE : SW_MAXIMIZE);
      return;
    case Predefined::Fullscreen:
      return toggle_full_screen(window);
    case Predefined::CloseWindow:
      // The way the frame's close button asks, so the page still hears the close request.
      PostMessageW(window, WM_CLOSE, 0, 0);
      return;
    case Predefined::Quit:
      return loop.request_exit(0);
    case Predefined::About:
      return show_about(item, window);
    default:
      return;  // separators, and the other platform's roles
  }
}

}  // namespace velomarch::windows
