// The main window as Windows sees it, under Wine with a virtual X display.
#include "platform/windows/shell/win32_window.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "config/application_context.hpp"

namespace velomarch::windows {
namespace {

struct Event {
  std::string name;
  json::value payload;
};

class Win32WindowTest : public testing::Test {
 protected:
  std::unique_ptr<Win32Window> make(WindowRecord record = main_window_record()) {
    static const ApplicationContext context = build_application_context(PageAssetTable{});
    Win32Window::Options options;
    options.record = std::move(record);
    options.icon_rgba = std::span<const std::uint8_t>(*context.default_window_icon);
    options.events = [this](std::string_view name, json::value payload) {
      events.push_back({std::string(name), std::move(payload)});
    };
    options.destroyed = [this] { ++destroyed; };
    auto window = Win32Window::create(loop, std::move(options));
    pump();
    return window;
  }
  void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  const Event* last(std::string_view name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }

  Win32EventLoop loop;
  std::vector<Event> events;
  int destroyed = 0;
};

TEST_F(Win32WindowTest, OpensWithTheRecordsTitleClassSizeAndIcon) {
  auto w = make();
  const UINT dpi = dpi_of(w->hwnd());
  EXPECT_EQ(w->title(), "VELOMARCH APP");
  wchar_t class_name[64];
  GetClassNameW(w->hwnd(), class_name, 64);
  EXPECT_STREQ(class_name, L"Shell Window");
  const auto size = w->inner_size();
  EXPECT_EQ(size.width, static_cast<std::uint32_t>(MulDiv(1024, dpi, 96)));
  EXPECT_EQ(size.height, static_cast<std::uint32_t>(MulDiv(768, dpi, 96)));
  EXPECT_GT(w->outer_size().width, size.width);  // the frame is outside the client area
  EXPECT_NE(SendMessageW(w->hwnd(), WM_GETICON, ICON_BIG, 0), 0);
  EXPECT_TRUE(w->is_visible());
  EXPECT_TRUE(w->is_resizable() && w->is_maximizable() && w->is_minimizable() && w->is_closable());
  EXPECT_TRUE(w->is_decorated());
  EXPECT_FALSE(w->is_always_on_top());
  EXPECT_FALSE(w->is_maximized());
  EXPECT_DOUBLE_EQ(w->scale_factor(), dpi / 96.0);
  EXPECT_TRUE(GetWindowLongPtrW(w->hwnd(), GWL_EXSTYLE) & WS_EX_APPWINDOW);  // taskbar button
}

TEST_F(Win32WindowTest, WebviewHostAlwaysFillsTheClientArea) {
  auto w = make();
  SetWindowPos(w->hwnd(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  RECT client{}, host{};
  GetClientRect(w->hwnd(), &client);
  GetClientRect(w->host(), &host);
  EXPECT_EQ(host.right, client.right);
  EXPECT_EQ(host.bottom, client.bottom);
}

TEST_F(Win32WindowTest, ResizeAndMoveReachThePageAsEvents) {
  auto w = make();
  events.clear();
  SetWindowPos(w->hwnd(), nullptr, 40, 50, 640, 480, SWP_NOZORDER);
  pump();
  const Event* resize = last("shell://resize");
  ASSERT_TRUE(resize);
  const auto inner = w->inner_size();
  EXPECT_EQ(resize->payload, (json::value{{"width", inner.width}, {"height", inner.height}}));
  const Event* move = last("shell://move");
  ASSERT_TRUE(move);
  EXPECT_EQ(move->payload, (json::value{{"x", 40}, {"y", 50}}));
}

TEST_F(Win32WindowTest, CloseWithoutAListenerDestroysTheWindow) {
  auto w = make();
  w->request_close();
  pump();
  EXPECT_TRUE(last("shell://close-requested"));
  EXPECT_TRUE(last("shell://destroyed"));
  EXPECT_EQ(destroyed, 1);
}

TEST_F(Win32WindowTest, CloseWithAListenerLeavesItToThePage) {
  auto w = make();
  int asked = 0;
  w->on_close_requested([&] {
    ++asked;
    return shell::CloseDecision::KeepOpen;
  });
  w->request_close();
  pump();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(last("shell://destroyed"));
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(IsWindow(w->hwnd()));
}

TEST_F(Win32WindowTest, ToggleMaximizeFlipsTheState) {
  auto w = make();
  w->toggle_maximize();
  pump();
  EXPECT_TRUE(w->is_maximized());
  w->toggle_maximize();
  pump();
  EXPECT_FALSE(w->is_maximized());
}

TEST_F(Win32WindowTest, FocusAndBlurFollowTheKeyboardFocus) {
  auto w = make();
  auto other = make([] {
    WindowRecord r = main_window_record();
    r.label = "other";
    return r;
  }());
  events.clear();
  SetFocus(w->hwnd());
  pump();
  SetFocus(other->hwnd());
  pump();
  EXPECT_TRUE(last("shell://focus"));
  EXPECT_TRUE(last("shell://blur"));
}

TEST_F(Win32WindowTest, MonitorsAndCursorAreReported) {
  auto w = make();
  const auto all = Win32Window::available_monitors();
  ASSERT_FALSE(all.empty());
  const auto primary = Win32Window::primary_monitor();
  ASSERT_TRUE(primary);
  EXPECT_GT(primary->size.width, 0u);
  const json::value j = to_json(*primary);
  for (const char* key : {"name", "scaleFactor", "position", "size", "workArea"}) EXPECT_TRUE(j.as_object().contains(key)) << key;
  EXPECT_TRUE(w->current_monitor());
  EXPECT_FALSE(Win32Window::monitor_from_point(-100000, -100000));
}

}  // namespace
}  // namespace velomarch::windows
