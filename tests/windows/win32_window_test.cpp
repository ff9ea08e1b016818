// The main window as Windows sees it, under Wine with a virtual X display.
#include "platform/windows/win32/win32_window.hpp"

#include <gtest/gtest.h>
#include <ole2.h>

#include <algorithm>
#include <vector>

#include "config/application_context.hpp"

namespace velomarch::windows {
namespace {

struct Event {
  std::string name;
  json::value payload;
};

class Win32WindowTest : public ::testing::Test {
 protected:
  // Builds a window from the record (the main window's by default) and routes its event and
  // destroy callbacks into this fixture. It then pumps once, so messages sent or posted during
  // creation are handled before any assertion.
  std::unique_ptr<Win32Window> make(WindowRecord record = main_window_record()) {
    // Static, so it is built once per process and outlives every window; the icon span taken below
    // points into it.
    static const ApplicationContext context = build_application_context(PageAssetTable{});
    Win32Window::Options options;
    options.record = std::move(record);
    options.icon_rgba = std::span<const std::uint8_t>(*context.default_window_icon);
    // The callbacks capture this, so each window is expected to be gone before the fixture is; the
    // tests keep windows as locals of the test body.
    options.events = [this](std::string_view name, json::value payload) {
      events.push_back({std::string(name), std::move(payload)});
    };
    options.destroyed = [this] { ++destroyed; };
    auto window = Win32Window::create(loop, std::move(options));
    pump();
    return window;
  }
  // Drains only what is already queued on this thread and returns as soon as the queue is empty;
  // it never waits. Sent messages are delivered inside PeekMessageW, and posted ones are
  // dispatched here.
  void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // Searches newest first, so a repeated event yields its latest payload. It returns nullptr when
  // none was recorded, which the tests read as false.
  const Event* last(std::string_view name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }

  Win32EventLoop loop;
  std::vector<Event> events;
  // Incremented by the destroyed callback; tests expect exactly 1 after a single destroy.
  int destroyed = 0;
};

TEST_F(Win32WindowTest, OpensWithTheRecordsTitleClassSizeAndIcon) {
  auto w = make();
  // Sizes are physical, so the record's 1024x768 is scaled by the window's dpi: at 96 it stays
  // 1024x768, at 144 MulDiv gives 1536x1152.
  const UINT dpi = dpi_of(w->hwnd());
  EXPECT_EQ(w->title(), "VELOMARCH APP");
  wchar_t class_name[64];
  GetClassNameW(w->hwnd(), class_name, 64);
  EXPECT_STREQ(class_name, L"Shell Window");
  const auto size = w->inner_size();
  EXPECT_EQ(size.width, static_cast<std::uint32_t>(MulDiv(1024, dpi, 96)));
  EXPECT_EQ(size.height, static_cast<std::uint32_t>(MulDiv(768, dpi, 96)));
  EXPECT_GT(w->outer_size().width, size.width);  // the frame is outside the client area
  // A non-zero big icon shows that icon_rgba became the window's icon.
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
  // Sets the outer size; the host must then follow the new client area.
  SetWindowPos(w->hwnd(), nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  RECT client{}, host{};
  GetClientRect(w->hwnd(), &client);
  GetClientRect(w->host(), &host);
  // Both client rects start at 0,0, so comparing right and bottom compares sizes.
  EXPECT_EQ(host.right, client.right);
  EXPECT_EQ(host.bottom, client.bottom);
}

TEST_F(Win32WindowTest, ResizeAndMoveReachThePageAsEvents) {
  auto w = make();
  // Drops the events from creation, so last() sees only those caused by the move below.
  events.clear();
  SetWindowPos(w->hwnd(), nullptr, 40, 50, 640, 480, SWP_NOZORDER);
  pump();
  const Event* resize = last("shell://resize");
  ASSERT_TRUE(resize);
  const auto inner = w->inner_size();
  // Compared with inner_size rather than 640x480, because SetWindowPos sets the outer size
  // including the frame.
  EXPECT_EQ(resize->payload, (json::value{{"width", inner.width}, {"height", inner.height}}));
  const Event* move = last("shell://move");
  ASSERT_TRUE(move);
  // The move payload is the outer position passed to SetWindowPos.
  EXPECT_EQ(move->payload, (json::value{{"x", 40}, {"y", 50}}));
}

// With no close listener, a close request is announced to the page and then destroys the window,
// firing the destroyed callback once.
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
  // A listener answering KeepOpen is asked once and leaves the window alive, with no destroyed
  // event.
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
  // Each toggle flips the state, so two calls return to the restored window.
  w->toggle_maximize();
  pump();
  EXPECT_TRUE(w->is_maximized());
  w->toggle_maximize();
  pump();
  EXPECT_FALSE(w->is_maximized());
}

// A plain top-level window of the test's own, and a child standing for the webview's window.
HWND plain_window(const wchar_t* title, DWORD style, HWND parent) {
  // The class is registered once per process by this static initializer. Its procedure is
  // DefWindowProcW, so these windows have no behaviour of their own.
  static const ATOM atom = [] {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelomarchTestPlain";
    return RegisterClassExW(&wc);
  }();
  // With a null parent the window is top-level; given WS_CHILD and a parent, it is a child of that
  // parent.
  return CreateWindowExW(0, MAKEINTATOM(atom), title, style, 0, 0, 200, 150, parent, nullptr, GetModuleHandleW(nullptr),
                         nullptr);
}

// Counts every event of one name, where last() finds only one.
int count(const std::vector<Event>& events, std::string_view name) {
  int n = 0;
  for (const Event& e : events) n += e.name == name;
  return n;
}

TEST_F(Win32WindowTest, FocusAndBlurFollowActivationNotTheKeyboardFocusInside) {
  auto w = make();
  // Activates first and then clears, so activation events from startup are not counted.
  SetActiveWindow(w->hwnd());
  pump();
  events.clear();

  // The webview's child window takes the keyboard focus, as every click on the page does.
  HWND child = plain_window(L"", WS_CHILD | WS_VISIBLE, w->host());
  // Focus moving to a descendant of the host must raise neither blur nor focus, because both
  // follow activation of the top-level window.
  SetFocus(child);
  pump();
  EXPECT_EQ(GetFocus(), child);
  EXPECT_EQ(count(events, "shell://blur"), 0);
  EXPECT_EQ(count(events, "shell://focus"), 0);

  HWND other = plain_window(L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
  // Activating another top-level window deactivates ours, giving exactly one blur.
  SetActiveWindow(other);
  pump();
  EXPECT_EQ(count(events, "shell://blur"), 1);
  SetActiveWindow(w->hwnd());
  pump();
  EXPECT_EQ(count(events, "shell://focus"), 1);
  // The focus event is the last thing recorded on reactivation.
  EXPECT_EQ(events.back().name, "shell://focus");
  DestroyWindow(other);
}

TEST_F(Win32WindowTest, TheWebviewHearsOfMinimisingMovingAndActivation) {
  auto w = make();
  std::vector<std::string> notices;
  std::vector<RECT> sizes;
  // Records every bounds the host is given, so the test can check that none is empty while
  // minimised.
  w->on_host_resized([&](RECT r) { sizes.push_back(r); });
  w->on_host_notices({
      .visibility = [&](bool visible) { notices.push_back(visible ? "shown" : "hidden"); },
      .moved = [&] { notices.push_back("moved"); },
      .focused = [&] { notices.push_back("focused"); },
  });
  RECT before{};
  // The host's size before minimising, to compare with its size after.
  GetClientRect(w->host(), &before);

  ShowWindow(w->hwnd(), SW_MINIMIZE);
  pump();
  EXPECT_NE(std::find(notices.begin(), notices.end(), "hidden"), notices.end());
  // A minimised window has an empty client area; the host must not be resized to it.
  for (const RECT& r : sizes) EXPECT_TRUE(r.right > r.left && r.bottom > r.top) << "empty bounds while minimised";
  RECT minimised{};
  GetClientRect(w->host(), &minimised);
  EXPECT_EQ(minimised.right, before.right) << "the host keeps its size";
  EXPECT_EQ(minimised.bottom, before.bottom);

  notices.clear();
  ShowWindow(w->hwnd(), SW_RESTORE);
  pump();
  // Restoring gives exactly one shown notice and no hidden one.
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "shown"), 1);
  EXPECT_EQ(std::count(notices.begin(), notices.end(), "hidden"), 0);

  notices.clear();
  // A move with no resize and no activation gives only the moved notice.
  SetWindowPos(w->hwnd(), nullptr, 60, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  EXPECT_EQ(notices, std::vector<std::string>{"moved"});

  HWND other = plain_window(L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
  SetActiveWindow(other);
  pump();
  // Cleared after the other window is active, so only the notices of our reactivation are
  // compared.
  notices.clear();
  SetActiveWindow(w->hwnd());
  pump();
  EXPECT_EQ(notices, std::vector<std::string>{"focused"});
  DestroyWindow(other);
}

// Counts its references; refuses every drop, like the webview's own target with external drops off.
class RefusingDropTarget final : public IDropTarget {
 public:
  // Hands out this object for IUnknown and IDropTarget only, adding a reference as COM requires.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
      *out = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The object lives on the test's stack, so these only count. A count above 1 means OLE still
  // holds a reference.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  // Every drag is answered with DROPEFFECT_NONE, so nothing can be dropped here.
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* effect) override {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  // Starts at 1 for the test's own reference.
  ULONG refs = 1;
};

TEST_F(Win32WindowTest, TheHostAndTheWebviewsOwnWindowsTakeFileDropsForThePage) {
  // OLE must be initialized before RegisterDragDrop. It is uninitialized only after the block,
  // once the window and the target are gone.
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  {
    auto w = make();
    // The record must ask for drops, or the host would have no target of the window's own.
    ASSERT_TRUE(main_window_record().drag_drop_enabled);
    RefusingDropTarget webviews;
    // Registering on the host fails because the window registered its own target there at
    // creation.
    EXPECT_EQ(RegisterDragDrop(w->host(), &webviews), DRAGDROP_E_ALREADYREGISTERED) << "the host has ours already";

    HWND child = plain_window(L"", WS_CHILD | WS_VISIBLE, w->host());
    // Registering adds a reference to the target, so refs above 1 proves OLE holds it on the
    // child.
    ASSERT_EQ(RegisterDragDrop(child, &webviews), S_OK);
    ASSERT_GT(webviews.refs, 1u);
    // Revokes the target found on the child, which releases it and brings refs back to 1, and
    // registers the window's own target instead.
    w->claim_file_drops();
    EXPECT_EQ(webviews.refs, 1u) << "the webview's own target is revoked";
    EXPECT_EQ(RegisterDragDrop(child, &webviews), DRAGDROP_E_ALREADYREGISTERED) << "ours is in its place";
    w->claim_file_drops();  // again: nothing changes, nothing leaks
    EXPECT_EQ(webviews.refs, 1u);
  }
  OleUninitialize();
}

// A later window may be given the handle of one destroyed in full screen; it must not inherit the
// saved style.
TEST_F(Win32WindowTest, AWindowDestroyedInFullScreenLeavesNothingSaved) {
  auto w = make();
  const HWND handle = w->hwnd();
  // The style before full screen, which full screen is expected to save.
  const LONG_PTR style = GetWindowLongPtrW(handle, GWL_STYLE);
  toggle_full_screen(handle);
  // windowed_style returns the style saved for a handle while it is in full screen.
  EXPECT_EQ(windowed_style(handle), style);
  EXPECT_TRUE(w->is_fullscreen());
  w->destroy();
  pump();
  EXPECT_EQ(destroyed, 1);
  // After destruction the saved entry is gone, so a reused handle finds nothing.
  EXPECT_EQ(windowed_style(handle), std::nullopt);
}

TEST_F(Win32WindowTest, MonitorsAndCursorAreReported) {
  auto w = make();
  const auto all = w->available_monitors();
  ASSERT_FALSE(all.empty());
  const auto primary = w->primary_monitor();
  ASSERT_TRUE(primary);
  // Xvfb's one screen, as the tier starts it.
  EXPECT_EQ(primary->area, (shell::PhysicalRect{{0, 0}, {1280, 800}}));
  EXPECT_FALSE(primary->name.empty());
  EXPECT_GT(primary->work_area.size.width, 0u);
  // The primary monitor's scale is its dpi over 96; at 96 dpi it is 1.0.
  EXPECT_DOUBLE_EQ(primary->scale_factor, dpi_of(nullptr) / 96.0);
  EXPECT_EQ(w->current_monitor(), primary);
  // A point inside the 1280x800 area maps to the primary monitor; a point far outside every
  // monitor maps to none.
  EXPECT_EQ(w->monitor_from_point(10, 10), primary);
  EXPECT_FALSE(w->monitor_from_point(-100000, -100000));
  SetCursorPos(300, 200);
  // The cursor is read back in the same physical coordinates it was set in.
  EXPECT_EQ(w->cursor_position(), (shell::PhysicalPosition{300, 200}));
}

TEST_F(Win32WindowTest, GeometryIsPhysicalAtTheWindowsDpi) {
  auto w = make();
  const UINT dpi = dpi_of(w->hwnd());
  RECT frame{};
  GetWindowRect(w->hwnd(), &frame);
  // The outer geometry is the frame from GetWindowRect, in physical pixels.
  EXPECT_EQ(w->outer_position(), (shell::PhysicalPosition{frame.left, frame.top}));
  EXPECT_EQ(w->outer_size(), (shell::PhysicalSize{static_cast<std::uint32_t>(frame.right - frame.left),
                                                  static_cast<std::uint32_t>(frame.bottom - frame.top)}));
  POINT client{0, 0};
  // The inner position is the client origin mapped to the screen.
  ClientToScreen(w->hwnd(), &client);
  EXPECT_EQ(w->inner_position(), (shell::PhysicalPosition{client.x, client.y}));
  EXPECT_EQ(w->inner_size(), (shell::PhysicalSize{static_cast<std::uint32_t>(MulDiv(1024, dpi, 96)),
                                                  static_cast<std::uint32_t>(MulDiv(768, dpi, 96))}));
  EXPECT_EQ(w->theme(), Theme::Light);
  EXPECT_FALSE(w->is_fullscreen());
  EXPECT_FALSE(w->is_minimized());
  EXPECT_TRUE(w->is_enabled());
}

}  // namespace
}  // namespace velomarch::windows
