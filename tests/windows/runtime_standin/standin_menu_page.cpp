#include "runtime_standin/standin_menu_page.hpp"

#include <memory>
#include <vector>

#include "core/text_concat.hpp"
#include "runtime_standin/standin_log.hpp"

namespace velomarch::standin {
namespace {

// A menu's items on one line: "&File[&Save\tCtrl+S | Wrap (checked) | Off (disabled)] | &Go\tF5".
std::string describe_menu(HMENU menu) {
  std::string out;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    wchar_t text[256] = {};
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE | MIIM_SUBMENU;
    info.dwTypeData = text;
    info.cch = 255;
    if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
      out += "<unreadable>";
      continue;
    }
    if (i) out += " | ";
    if (info.fType & MFT_SEPARATOR) {
      out += "----";
      continue;
    }
    std::string item = narrow(text);
    for (auto at = item.find('\t'); at != std::string::npos; at = item.find('\t')) item.replace(at, 1, "\\t");
    out += item;
    if (info.fState & MFS_CHECKED) out += " (checked)";
    if (info.fState & MFS_DISABLED) out += " (disabled)";
    if (info.hSubMenu) out.append("[").append(describe_menu(info.hSubMenu)).append("]");
  }
  return out;
}

// Runs `task` every `ms` from the message loop until it returns true or `tries` run out.
void poll(UINT ms, int tries, std::function<bool()> task) {
  struct Poll {
    std::function<bool()> task;
    int tries;
  };
  static std::vector<std::pair<UINT_PTR, std::unique_ptr<Poll>>> polls;
  const UINT_PTR id = SetTimer(nullptr, 0, ms, [](HWND, UINT, UINT_PTR timer, DWORD) {
    for (auto it = polls.begin(); it != polls.end(); ++it) {
      if (it->first != timer) continue;
      if (it->second->task() || --it->second->tries <= 0) {
        KillTimer(nullptr, timer);
        polls.erase(it);
      }
      return;
    }
  });
  polls.emplace_back(id, std::make_unique<Poll>(Poll{std::move(task), tries}));
}

}  // namespace

bool menu_page_requested() {
  wchar_t page[16] = {};
  return GetEnvironmentVariableW(L"VELOMARCH_STANDIN_PAGE", page, 16) > 0 && std::wstring(page) == L"menu";
}

void play_menu_page(const IpcCall& ipc, HWND window) {
  // Resource ids follow creation: the bar's items first (save 1, wrap 2, off 3, file 4, go 5),
  // then the bar (6); the pop-up's items (7, 8), then the pop-up (9).
  ipc(L"plugin:menu|new",
      R"({"kind":"Menu","options":{"id":"bar","items":[)"
      R"({"id":"file","text":"&File","items":[{"id":"save","text":"&Save","accelerator":"CmdOrCtrl+S"},)"
      R"({"id":"wrap","text":"Wrap","checked":true},{"id":"off","text":"Off","enabled":false}]},)"
      R"({"id":"go","text":"&Go","accelerator":"F5"}]},"handler":"__CHANNEL__:3001"})");
  ipc(L"plugin:menu|set_as_window_menu", R"({"rid":6,"window":null})");
  ipc(L"plugin:menu|set_text", R"({"rid":5,"kind":"MenuItem","text":"&Go Now"})");
  later([window] {
    const HMENU bar = GetMenu(window);
    record(concat({"Page: menu bar ", bar ? describe_menu(bar) : std::string("<none>")}));
  });
  ipc(L"plugin:menu|new", R"({"kind":"Menu","options":{"id":"context","items":[{"id":"first","text":"First"},)"
                          R"({"id":"second","text":"Second"}]},"handler":"__CHANNEL__:3002"})");
  ipc(L"plugin:menu|popup", R"({"rid":9,"kind":"Menu","window":null,"at":{"Physical":{"x":200,"y":150}}})");
  // The pop-up runs its own loop; once it is up, say where its second (last) item is.
  poll(100, 100, [] {
    const HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup)) return false;
    RECT r{};
    GetWindowRect(popup, &r);
    record(concat({"Page: pop-up at ", std::to_string(r.left), ",", std::to_string(r.top), ", second item at ",
                   std::to_string((r.left + r.right) / 2), ",", std::to_string(r.top + (r.bottom - r.top) * 3 / 4)}));
    return true;
  });
}

}  // namespace velomarch::standin
