/*
 * Plays the window page: a fixed list of window commands sent over the program's ipc bridge, with
 * the native window state read at three points. Each call or native check becomes a Step on a
 * shared vector, and run_page_steps starts at zero. A step's continuation hands the next step to
 * later, so each call is sent only after the previous reply was recorded.
 */
#include "runtime_standin/standin_window_page.hpp"

#include <memory>
#include <vector>

#include "core/text_concat.hpp"
#include "runtime_standin/standin_log.hpp"

namespace velomarch::standin {
namespace {

// "ok <body>" or "error <body>" from "status=… headers=…Shell-Response: ok; … body=<body>".
std::string outcome_of(const std::string& response) {
  const auto verdict_at = response.find("Shell-Response: ");
  const auto body_at = response.find(" body=");
  // Without both markers there is no verdict to cut out, so the whole response is logged after
  // "unanswered".
  if (verdict_at == std::string::npos || body_at == std::string::npos) return "unanswered " + response;
  // 16 is the length of "Shell-Response: ", and the verdict runs to the next ';' or to the end.
  // Example: "…Shell-Response: ok; x body=42" gives "ok 42".
  const auto from = verdict_at + 16;
  const std::string verdict = response.substr(from, response.find(';', from) - from);
  return verdict + " " + response.substr(body_at + 6);
}

void record_native_state(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  record(concat({"Page: native zoomed=", IsZoomed(window) ? "1" : "0", " client=", std::to_string(client.right), "x",
                 std::to_string(client.bottom)}));
}

// Steps run one after another: each starts once the one before has its answer.
using Step = std::function<void(std::function<void()> next)>;

// Continuations copy the shared_ptr, which keeps the vector alive after play_window_page returns.
void run_page_steps(std::shared_ptr<std::vector<Step>> steps, std::size_t at) {
  if (at >= steps->size()) return;
  (*steps)[at]([steps, at] { later([steps, at] { run_page_steps(steps, at + 1); }); });
}

}  // namespace

bool window_page_requested() {
  wchar_t page[16] = {};
  // Only the exact value "window" matches; an unset variable gives 0.
  return GetEnvironmentVariableW(L"VELOMARCH_STANDIN_PAGE", page, 16) > 0 && std::wstring(page) == L"window";
}

void play_window_page(const AnsweredIpcCall& ipc, HWND window) {
  auto steps = std::make_shared<std::vector<Step>>();
  // Pushed steps copy ipc, key and args because they run after this function returns; steps is
  // captured by reference only while the list is built.
  auto call = [&](std::string key, std::string args) {
    steps->push_back([ipc, key, args](std::function<void()> next) {
      ipc(widen(key), args, [key, args, next](const std::string& response) {
        record(concat({"Page: window ", key, " ", args, " -> ", outcome_of(response)}));
        next();
      });
    });
  };
  auto native = [&] {
    steps->push_back([window](std::function<void()> next) {
      record_native_state(window);
      next();
    });
  };
  const std::string main = R"({"label":"main"})";
  call("plugin:window|title", main);
  call("plugin:window|set_title", R"({"label":"main","value":"Renamed"})");
  call("plugin:window|title", main);
  call("plugin:window|inner_size", main);
  call("plugin:window|outer_size", main);
  call("plugin:window|inner_position", main);
  call("plugin:window|scale_factor", main);
  call("plugin:window|current_monitor", "{}");
  call("plugin:window|is_maximized", main);
  native();
  call("plugin:window|internal_toggle_maximize", main);
  call("plugin:window|is_maximized", main);
  call("plugin:window|inner_size", main);
  native();
  call("plugin:window|internal_toggle_maximize", main);
  call("plugin:window|is_maximized", main);
  call("plugin:window|inner_size", main);
  native();
  call("plugin:window|title", R"({"label":"nowhere"})");
  call("plugin:window|internal_toggle_maximize", R"({"label":"nowhere"})");
  // This step never calls next, so the chain stops after the end marker.
  steps->push_back([](std::function<void()>) { record("Page: window page done"); });
  run_page_steps(steps, 0);
}

}  // namespace velomarch::standin
