// Model menus as Win32 shows them, under Wine: the menu bar read back with GetMenu and
// GetMenuItemInfo, kept in step with every change, items chosen through WM_COMMAND, an accelerator
// and a pop-up, and the About dialog's text and icon.
#include <gtest/gtest.h>

#include <algorithm>

#include "config/application_context.hpp"
#include "platform/windows/menu/menu_bitmap.hpp"
#include "platform/windows/menu/predefined_actions.hpp"
#include "platform/windows/menu/win32_menu_platform.hpp"
#include "platform/windows/webview2/accelerator_keys.hpp"
#include "support/com_fakes.hpp"

namespace velomarch::windows {
namespace {
using modules::Accelerator;
using modules::MenuItem;
using modules::MenuKind;
using modules::Predefined;

// Holds the fields read_item asks GetMenuItemInfoW for.
struct ItemState {
  std::wstring text;
  UINT type = 0;
  UINT state = 0;
  HMENU submenu = nullptr;
  HBITMAP bitmap = nullptr;
};

// Reads the item by position (TRUE). cch is 255, so the 256-character buffer always keeps its
// terminator. A failed read is reported with the position, and the fields are left zeroed.
ItemState read_item(HMENU menu, UINT position) {
  wchar_t text[256] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_STATE | MIIM_SUBMENU | MIIM_BITMAP;
  info.dwTypeData = text;
  info.cch = 255;
  EXPECT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info)) << position;
  return {text, info.fType, info.fState, info.hSubMenu, info.hbmpItem};
}

class Win32MenuTest : public ::testing::Test {
 protected:
  Win32MenuTest() {
    // Static, so it is built once and outlives every window that uses its icon pixels through the
    // span.
    static const ApplicationContext context = build_application_context(PageAssetTable{});
    Win32Window::Options options;
    options.record = main_window_record();
    options.icon_rgba = std::span<const std::uint8_t>(*context.default_window_icon);
    window = Win32Window::create(loop, std::move(options));
    // Only the label "main" resolves to this window. Any other label finds nothing, which the
    // "gone" pop-up and the "other" menu bar rely on.
    platform = Win32MenuPlatform::create(
        loop, [this](const std::string& label) { return label == "main" ? window.get() : nullptr; });
    pump();
  }
  // The platform is dropped before the window it looks up. The last pump handles whatever the
  // teardown posted.
  ~Win32MenuTest() override {
    platform.reset();
    window.reset();
    pump();
  }

  // Dispatches every queued Win32 message, then runs the tasks posted to the loop. Menu actions
  // chosen by keys run only when this is called.
  void pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    loop.run_pending_tasks();
  }

  std::shared_ptr<MenuItem> make(MenuKind kind, std::string id, std::string text = "",
                                 std::optional<std::string_view> accelerator = std::nullopt) {
    MenuItem::Init init;
    init.kind = kind;
    init.id = std::move(id);
    init.text = std::move(text);
    // value() assumes the accelerator text parses.
    if (accelerator) init.accelerator = modules::parse_accelerator(*accelerator).value();
    // Registering the platform as observer is what carries each later change into the Win32 menu.
    init.observer = platform;
    // Every chosen item appends its id to `chosen`, so tests compare the order of activations.
    init.handler = [this](const std::string& item_id) { chosen.push_back(item_id); };
    return std::make_shared<MenuItem>(std::move(init));
  }
  std::shared_ptr<MenuItem> predefined(Predefined p) {
    MenuItem::Init init;
    init.kind = MenuKind::Predefined;
    init.id = std::string(modules::predefined_name(p));
    init.text = modules::predefined_text(p);
    init.predefined = p;
    // Predefined accelerators may use combinations that parse_accelerator otherwise refuses, so
    // Allow is passed.
    if (auto a = modules::predefined_accelerator(p))
      init.accelerator = modules::parse_accelerator(*a, modules::SystemCombinations::Allow).value();
    init.observer = platform;
    init.handler = [this](const std::string& item_id) { chosen.push_back(item_id); };
    return std::make_shared<MenuItem>(std::move(init));
  }

  // A bar with File (Save Ctrl+S, Wrap checked, separator, Off disabled, a role of another
  // platform) and Go F5.
  std::shared_ptr<MenuItem> sample_bar() {
    save = make(MenuKind::MenuItem, "save", "&Save", "CmdOrCtrl+S");
    wrap = make(MenuKind::Check, "wrap", "Wrap");
    wrap->set_checked(true);
    off = make(MenuKind::MenuItem, "off", "Off");
    off->set_enabled(false);
    file = make(MenuKind::Submenu, "file", "&File");
    // Services has no role on Windows and is left out, so File shows 4 items.
    EXPECT_TRUE(file->append({save, wrap, predefined(Predefined::Separator), off, predefined(Predefined::Services)}));
    go = make(MenuKind::MenuItem, "go", "Go", "F5");
    auto bar = make(MenuKind::Menu, "bar");
    EXPECT_TRUE(bar->append({file, go}));
    return bar;
  }

  // Returns the first submenu of the bar the window currently shows: File in the sample bar, Sub
  // in the icon tests.
  HMENU file_menu() { return GetSubMenu(GetMenu(window->hwnd()), 0); }

  Win32EventLoop loop;
  std::unique_ptr<Win32Window> window;
  std::shared_ptr<Win32MenuPlatform> platform;
  std::vector<std::string> chosen;
  std::shared_ptr<MenuItem> save, wrap, off, file, go;
};

TEST_F(Win32MenuTest, TheMenuBarShowsTextsAcceleratorsStatesAndSubmenus) {
  ASSERT_TRUE(platform->set_menu_bar("main", sample_bar()));
  const HMENU bar = GetMenu(window->hwnd());
  ASSERT_NE(bar, nullptr);
  // menu_bar returns the same HMENU that the window shows.
  EXPECT_EQ(bar, platform->menu_bar(window->hwnd()));
  ASSERT_EQ(GetMenuItemCount(bar), 2);
  EXPECT_EQ(read_item(bar, 0).text, L"&File");
  EXPECT_NE(read_item(bar, 0).submenu, nullptr);
  // The accelerator text follows a tab, which puts it in the menu's right-hand column. CmdOrCtrl
  // shows as Ctrl.
  EXPECT_EQ(read_item(bar, 1).text, L"Go\tF5");

  const HMENU f = file_menu();
  ASSERT_EQ(GetMenuItemCount(f), 4);  // Services has no role here
  EXPECT_EQ(read_item(f, 0).text, L"&Save\tCtrl+S");
  EXPECT_FALSE(read_item(f, 0).state & (MFS_CHECKED | MFS_DISABLED));
  EXPECT_EQ(read_item(f, 1).text, L"Wrap");
  EXPECT_TRUE(read_item(f, 1).state & MFS_CHECKED);
  EXPECT_TRUE(read_item(f, 2).type & MFT_SEPARATOR);
  EXPECT_TRUE(read_item(f, 3).state & MFS_DISABLED);
}

TEST_F(Win32MenuTest, EveryChangeReachesTheMenuOnShow) {
  auto bar = sample_bar();
  ASSERT_TRUE(platform->set_menu_bar("main", bar));
  const HMENU before = GetMenu(window->hwnd());
  save->set_text("Save &All");
  save->set_accelerator(std::nullopt);
  off->set_enabled(true);
  wrap->set_checked(false);
  // remove only finds direct children.
  EXPECT_FALSE(file->remove(*go));  // Go is on the bar, not in File
  ASSERT_TRUE(file->insert(0, {make(MenuKind::MenuItem, "new", "New")}));
  ASSERT_TRUE(bar->remove(*go));

  // The bar handle stays the same while its items are rebuilt.
  EXPECT_EQ(GetMenu(window->hwnd()), before);  // the same bar, its items rebuilt
  ASSERT_EQ(GetMenuItemCount(before), 1);
  const HMENU f = file_menu();
  // New, Save, Wrap, the separator and Off make 5, so Off is now at index 4.
  ASSERT_EQ(GetMenuItemCount(f), 5);
  EXPECT_EQ(read_item(f, 0).text, L"New");
  EXPECT_EQ(read_item(f, 1).text, L"Save &All");
  EXPECT_FALSE(read_item(f, 2).state & MFS_CHECKED);
  EXPECT_FALSE(read_item(f, 4).state & MFS_DISABLED);
}

TEST_F(Win32MenuTest, ChoosingFromTheBarActivatesTheItem) {
  ASSERT_TRUE(platform->set_menu_bar("main", sample_bar()));
  const HMENU f = file_menu();
  // The low word carries the item id, and a high word of 0 marks the command as coming from a
  // menu.
  SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(f, 0), 0), 0);
  SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(f, 1), 0), 0);
  SendMessageW(window->hwnd(), WM_COMMAND, MAKEWPARAM(GetMenuItemID(f, 3), 0), 0);  // disabled: nothing
  EXPECT_EQ(chosen, (std::vector<std::string>{"save", "wrap"}));
  // Wrap started checked. Choosing a check item flips it, and the Win32 state follows.
  EXPECT_FALSE(wrap->checked());
  EXPECT_FALSE(read_item(file_menu(), 1).state & MFS_CHECKED);
}

TEST_F(Win32MenuTest, AcceleratorsActivateTheirItemsWhileTheWindowHasFocus) {
  auto bar = sample_bar();
  auto copy = predefined(Predefined::Copy);
  ASSERT_TRUE(file->append({copy}));
  ASSERT_TRUE(platform->set_menu_bar("main", bar));
  // Builds a key-down for the host window. translate_accelerator returns true only when it used
  // the key. Modifiers are read from the thread's keyboard state set below.
  auto key = [&](WPARAM vk) {
    MSG msg{window->host(), WM_KEYDOWN, vk, 1, 0, {}};
    return platform->translate_accelerator(msg);
  };
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  EXPECT_TRUE(key(VK_F5));
  pump();
  // The high bit marks the key as held.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  EXPECT_TRUE(key('S'));
  pump();
  // The webview answers Ctrl+C itself: the Copy item only shows it.
  EXPECT_FALSE(key('C'));
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  EXPECT_FALSE(key('S'));  // without Ctrl
  EXPECT_EQ(chosen, (std::vector<std::string>{"go", "save"}));
  // Copy is fifth: Save, Wrap, the separator, Off, then Copy.
  EXPECT_EQ(read_item(file_menu(), 4).text, L"Copy\tCtrl+C");  // after Off: Services is not shown
}

// Keeps the handler that forward_accelerator_keys registers, so the test can invoke it as the
// webview would. Only the controller interface is offered.
class KeyController final : public webview2::fakes::Counted<webview2::fakes::NotImplementedController> {
 public:
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(webview2::AcceleratorKeyPressedHandler* handler,
                                                      webview2::EventRegistrationToken* token) override {
    this->handler = webview2::ComPtr<webview2::AcceleratorKeyPressedHandler>::retain(handler);
    token->value = 1;
    return S_OK;
  }
  webview2::ComPtr<webview2::AcceleratorKeyPressedHandler> handler;

 protected:
  bool offers(REFIID riid) const override { return IsEqualIID(riid, webview2::ICoreWebView2Controller::iid); }
};

TEST_F(Win32MenuTest, AcceleratorsActivateTheirItemsWhileTheWebviewHasFocus) {
  using webview2::COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, webview2::COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP,
      webview2::COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN;
  auto bar = sample_bar();
  auto quit = make(MenuKind::MenuItem, "alt", "Alt item", "Alt+Q");
  ASSERT_TRUE(bar->append({quit}));
  ASSERT_TRUE(platform->set_menu_bar("main", bar));
  auto controller = webview2::ComPtr<KeyController>::adopt(new KeyController);
  webview2::forward_accelerator_keys(controller.get(), window->host(), loop);
  ASSERT_TRUE(controller->handler);

  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // Clears all three modifiers, holds those in `held`, invokes the handler with a fresh argument
  // object, pumps, and returns whether the handler marked the key handled.
  auto press = [&](webview2::COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, std::initializer_list<int> held) {
    for (int modifier : {VK_CONTROL, VK_MENU, VK_SHIFT}) keys[modifier] = 0;
    for (int modifier : held) keys[modifier] = 0x80;
    SetKeyboardState(keys);
    auto args = webview2::ComPtr<webview2::fakes::AcceleratorKeyArgs>::adopt(
        new webview2::fakes::AcceleratorKeyArgs(kind, key, webview2::fakes::key_lparam()));
    EXPECT_EQ(controller->handler->Invoke(controller.get(), args.get()), S_OK);
    pump();
    return args->handled();
  };
  EXPECT_TRUE(press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'S', {VK_CONTROL}));
  EXPECT_TRUE(press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, VK_F5, {}));
  EXPECT_TRUE(press(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, 'Q', {VK_MENU}));
  // Not the bar's: the page has them.
  EXPECT_FALSE(press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'S', {}));
  // Ctrl+Shift+S does not match Ctrl+S.
  EXPECT_FALSE(press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'S', {VK_CONTROL, VK_SHIFT}));
  // Key-ups never activate an item.
  EXPECT_FALSE(press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP, 'S', {VK_CONTROL}));
  // Copy shows Ctrl+C but leaves it to the page.
  EXPECT_FALSE(press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'C', {VK_CONTROL}));
  for (int modifier : {VK_CONTROL, VK_MENU, VK_SHIFT}) keys[modifier] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(chosen, (std::vector<std::string>{"save", "go", "alt"}));
}

TEST_F(Win32MenuTest, WebviewKeysAreDecidedInTheEventAndCarriedOutAfterIt) {
  using webview2::COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, webview2::COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP,
      webview2::COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, webview2::COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP;
  // The pump right after setting the bar makes sure no task from building it is still pending
  // before the presses.
  ASSERT_TRUE(platform->set_menu_bar("main", sample_bar()));
  pump();
  auto controller = webview2::ComPtr<KeyController>::adopt(new KeyController);
  webview2::forward_accelerator_keys(controller.get(), window->host(), loop);
  ASSERT_TRUE(controller->handler);

  BYTE keys[256] = {};
  GetKeyboardState(keys);
  struct Outcome {
    bool handled;
    std::vector<std::string> chosen_during;  // what had run when the event returned
    LPARAM key_menu;                         // SC_KEYMENU's character posted to the frame, -1: none
  };
  auto press = [&](webview2::COREWEBVIEW2_KEY_EVENT_KIND kind, UINT key, std::initializer_list<int> held,
                   bool repeat = false) {
    for (int modifier : {VK_CONTROL, VK_MENU, VK_SHIFT}) keys[modifier] = 0;
    for (int modifier : held) keys[modifier] = 0x80;
    SetKeyboardState(keys);
    const bool alt = std::find(held.begin(), held.end(), VK_MENU) != held.end();
    // Auto-repeats carry bit 30 (WasKeyDown), Alt bit 29.
    auto args = webview2::ComPtr<webview2::fakes::AcceleratorKeyArgs>::adopt(
        new webview2::fakes::AcceleratorKeyArgs(kind, key, webview2::fakes::key_lparam(alt, repeat)));
    EXPECT_EQ(controller->handler->Invoke(controller.get(), args.get()), S_OK);
    // `chosen` is copied at the moment Invoke returns, before any pump, to show that items run
    // only afterwards.
    Outcome out{args->handled(), chosen, -1};
    // Taken off the queue unhandled: the system key menu would run its own loop here.
    MSG msg;
    // Only a SC_KEYMENU system command is recorded, with its lParam. This is the character that
    // opens the matching menu, or 0 for the bar itself.
    if (PeekMessageW(&msg, window->hwnd(), WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE) && msg.wParam == SC_KEYMENU)
      out.key_menu = msg.lParam;
    pump();
    return out;
  };

  auto saved = press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'S', {VK_CONTROL});
  EXPECT_TRUE(saved.handled);
  EXPECT_TRUE(saved.chosen_during.empty());
  EXPECT_EQ(chosen, (std::vector<std::string>{"save"}));
  // A repeated key is still marked handled, but the item does not run a second time.
  auto repeated = press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'S', {VK_CONTROL}, true);
  EXPECT_TRUE(repeated.handled);  // still kept from the page
  EXPECT_EQ(chosen, (std::vector<std::string>{"save"}));

  // Alt+Space posts a space, which opens the window menu. An auto-repeat posts nothing.
  EXPECT_EQ(press(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, VK_SPACE, {VK_MENU}).key_menu, L' ');
  EXPECT_EQ(press(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, VK_SPACE, {VK_MENU}, true).key_menu, -1);
  // F is the mnemonic of "&File", so the lowercase 'f' is posted to open that menu.
  auto mnemonic = press(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, 'F', {VK_MENU});
  EXPECT_TRUE(mnemonic.handled);
  EXPECT_EQ(mnemonic.key_menu, L'f');
  auto stranger = press(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, 'Z', {VK_MENU});
  EXPECT_FALSE(stranger.handled);  // the bar has no Z: the page may use Alt+Z
  EXPECT_EQ(stranger.key_menu, -1);

  // F10 is taken on key-down, but the bar opens only on key-up, where 0 is posted.
  auto f10_down = press(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, VK_F10, {});
  EXPECT_TRUE(f10_down.handled);
  EXPECT_EQ(f10_down.key_menu, -1);
  EXPECT_EQ(press(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_UP, VK_F10, {}).key_menu, 0);

  // Alt alone is let through on key-down. Its key-up is handled and opens the bar with 0.
  EXPECT_FALSE(press(COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN, VK_MENU, {VK_MENU}).handled);
  auto alt_up = press(COREWEBVIEW2_KEY_EVENT_KIND_KEY_UP, VK_MENU, {});
  EXPECT_TRUE(alt_up.handled);
  EXPECT_EQ(alt_up.key_menu, 0);

  for (int modifier : {VK_CONTROL, VK_MENU, VK_SHIFT}) keys[modifier] = 0;
  SetKeyboardState(keys);
  // Of all these presses, only Ctrl+S ran an item.
  EXPECT_EQ(chosen, (std::vector<std::string>{"save"}));
}

TEST_F(Win32MenuTest, IconItemsCarryABitmap) {
  // 4 by 4 pixels at 4 bytes each.
  auto image = modules::Image::create(std::vector<std::uint8_t>(4 * 4 * 4, 0x80), 4, 4).value();
  auto bar = make(MenuKind::Menu, "bar");
  auto sub = make(MenuKind::Submenu, "sub", "Sub");
  auto icon = make(MenuKind::Icon, "pic", "Picture");
  icon->set_icon(image);
  ASSERT_TRUE(sub->append({icon}));
  ASSERT_TRUE(bar->append({sub}));
  ASSERT_TRUE(platform->set_menu_bar("main", bar));
  EXPECT_NE(read_item(file_menu(), 0).bitmap, nullptr);
  // Clearing the icon removes the bitmap from the same item.
  icon->set_icon(nullptr);
  EXPECT_EQ(read_item(file_menu(), 0).bitmap, nullptr);
}

// Returns the bitmap's width, or 0 when there is no bitmap or it cannot be read.
int bitmap_side(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return 0;
  return info.bmWidth;
}

TEST_F(Win32MenuTest, IconsAreSizedForTheWindowsDpiAndRemadeWhenItChanges) {
  auto image = modules::Image::create(std::vector<std::uint8_t>(64 * 64 * 4, 0x80), 64, 64).value();
  auto bar = make(MenuKind::Menu, "bar");
  auto sub = make(MenuKind::Submenu, "sub", "Sub");
  auto icon = make(MenuKind::Icon, "pic", "Picture");
  icon->set_icon(image);
  ASSERT_TRUE(sub->append({icon}));
  ASSERT_TRUE(bar->append({sub}));
  ASSERT_TRUE(platform->set_menu_bar("main", bar));
  const UINT dpi = window_dpi(window->hwnd());
  EXPECT_EQ(bitmap_side(read_item(file_menu(), 0).bitmap), menu_icon_side(dpi));
  EXPECT_EQ(menu_icon_side(96), GetSystemMetrics(SM_CXSMICON)) << "this display runs at 96 DPI";
  ASSERT_GT(menu_icon_side(192), menu_icon_side(96));

  RECT frame{};
  GetWindowRect(window->hwnd(), &frame);
  // wParam carries the new DPI in both halves. Passing the current frame as the suggested
  // rectangle leaves the size alone, so only the icon is remade.
  SendMessageW(window->hwnd(), WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&frame));
  EXPECT_EQ(bitmap_side(read_item(file_menu(), 0).bitmap), menu_icon_side(192));
  EXPECT_EQ(read_item(file_menu(), 0).text, L"Picture");
}

TEST_F(Win32MenuTest, APopupAtAClientPositionReturnsTheChosenItem) {
  auto menu = make(MenuKind::Menu, "popup");
  ASSERT_TRUE(menu->append({make(MenuKind::MenuItem, "first", "First"), make(MenuKind::MenuItem, "second", "Second")}));
  // A position in client pixels is accepted. An unknown window label returns false.
  ASSERT_TRUE(platform->popup("main", menu, shell::PhysicalPosition{20, 30}));
  EXPECT_FALSE(platform->popup("gone", menu, std::nullopt));
  // Inside the menu's own loop: move down twice and press Enter.
  SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // #32768 is the system class of pop-up menu windows. Two downs move to the second item, and
    // Enter chooses it.
    HWND popup = FindWindowW(L"#32768", nullptr);
    for (WPARAM vk : {VK_DOWN, VK_DOWN, VK_RETURN}) PostMessageW(popup, WM_KEYDOWN, vk, 0);
  });
  pump();
  EXPECT_EQ(chosen, (std::vector<std::string>{"second"}));
}

TEST_F(Win32MenuTest, TakingTheBarAwayLeavesTheWindowWithout) {
  ASSERT_TRUE(platform->set_menu_bar("main", sample_bar()));
  ASSERT_TRUE(platform->set_menu_bar("main", nullptr));
  EXPECT_EQ(GetMenu(window->hwnd()), nullptr);
  // A label no window has gives this error text.
  EXPECT_EQ(platform->set_menu_bar("other", nullptr).error(), "window not found");
}

// Once the dialog titled `title` is open, notes the side of the icon it shows (0: none) and
// closes it; the result is read after the dialog's own loop has returned.
// The Fullscreen item (F11 chooses it) makes the window full screen and back. Meanwhile the window
// says so, its own settings read as they will be again, and the maximise toggle (a double click
// on a drag region) brings it back from full screen.
TEST_F(Win32MenuTest, FullscreenFlipsIsFullscreenAndBack) {
  auto full_screen = predefined(Predefined::Fullscreen);
  // WS_CAPTION is made of two style bits, so both must be set to count as framed.
  const auto framed = [&] { return (GetWindowLongPtrW(window->hwnd(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION; };
  // Full screen must not change what the window reports as its own settings.
  auto own_settings = [&] {
    EXPECT_TRUE(window->is_decorated());
    EXPECT_TRUE(window->is_resizable());
    EXPECT_TRUE(window->is_maximizable());
    EXPECT_TRUE(window->is_minimizable());
  };
  ASSERT_FALSE(window->is_fullscreen());
  run_predefined_action(*full_screen, window->hwnd(), loop);
  pump();
  EXPECT_TRUE(window->is_fullscreen());
  EXPECT_FALSE(framed());
  own_settings();
  run_predefined_action(*full_screen, window->hwnd(), loop);
  pump();
  EXPECT_FALSE(window->is_fullscreen());
  EXPECT_TRUE(framed());
  own_settings();

  run_predefined_action(*full_screen, window->hwnd(), loop);
  pump();
  ASSERT_TRUE(window->is_fullscreen());
  // In full screen the toggle only leaves full screen and does not maximise. The second toggle
  // then maximises.
  window->toggle_maximize();
  pump();
  EXPECT_FALSE(window->is_fullscreen());
  EXPECT_TRUE(framed());
  EXPECT_FALSE(window->is_maximized());
  window->toggle_maximize();
  pump();
  EXPECT_TRUE(window->is_maximized());
}

struct DialogProbe {
  std::wstring title;
  // Stays at -1 unless the timer found the dialog.
  int icon_side = -1;  // -1: the dialog never opened
};
// Global because the timer and enumeration callbacks capture nothing.
DialogProbe* probe = nullptr;

void probe_dialog(DialogProbe& wanted) {
  probe = &wanted;
  // Fires every 200 ms until a dialog of the standard class #32770 with the title exists. The
  // dialog is modal, so the timer is dispatched by the dialog's own loop.
  SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
    const HWND dialog = probe ? FindWindowW(L"#32770", probe->title.c_str()) : nullptr;
    if (!dialog) return;
    KillTimer(nullptr, id);
    probe->icon_side = 0;
    EnumChildWindows(
        dialog,
        [](HWND child, LPARAM) -> BOOL {
          // Skips every child that is not an icon static. The first icon found ends the
          // enumeration with FALSE.
          if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
          const auto icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
          ICONINFO info{};
          if (!icon || !GetIconInfo(icon, &info)) return TRUE;
          BITMAP bitmap{};
          // Reads the colour bitmap, or the mask for a monochrome icon. GetIconInfo hands back
          // bitmaps the caller must delete.
          GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bitmap, &bitmap);
          probe->icon_side = bitmap.bmWidth;
          if (info.hbmColor) DeleteObject(info.hbmColor);
          if (info.hbmMask) DeleteObject(info.hbmMask);
          return FALSE;
        },
        0);
    probe = nullptr;
    // Posting IDOK closes the dialog, so run_predefined_action can return.
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
}

TEST_F(Win32MenuTest, TheAboutDialogShowsTheRecordsIcon) {
  auto about = [&](std::shared_ptr<const modules::Image> icon) {
    MenuItem::Init init;
    init.kind = MenuKind::Predefined;
    init.id = "about";
    init.text = "About VELOMARCH";
    init.predefined = Predefined::About;
    init.about = modules::AboutRecord{};
    init.about->name = "VELOMARCH";
    init.about->icon = std::move(icon);
    init.observer = platform;
    return std::make_shared<MenuItem>(std::move(init));
  };
  // A side no stock icon has, so the dialog's icon is known to be the record's.
  auto image = modules::Image::create(std::vector<std::uint8_t>(20 * 20 * 4, 0xC0), 20, 20).value();
  DialogProbe with_icon{L"About VELOMARCH"};
  probe_dialog(with_icon);
  // This call blocks until the probe has closed the dialog.
  run_predefined_action(*about(image), window->hwnd(), loop);
  EXPECT_EQ(with_icon.icon_side, 20);

  DialogProbe without{L"About VELOMARCH"};
  probe_dialog(without);
  run_predefined_action(*about(nullptr), window->hwnd(), loop);
  // Without a record icon, the dialog still opens but shows some other icon, or none.
  EXPECT_GE(without.icon_side, 0) << "the dialog opened";
  EXPECT_NE(without.icon_side, 20);
}

TEST(AboutDialog, ShowsTheRecordLineByLine) {
  modules::AboutRecord about;
  about.name = "VELOMARCH";
  about.version = "0.1.2";
  about.authors = {"Ada", "Grace"};
  about.copyright = "(c) 2026";
  about.website = "https://velomarch.com";
  about.website_label = "Home";
  // The lines are joined by blank lines, and "version" is added after the name.
  EXPECT_EQ(about_text(about),
            L"VELOMARCH version 0.1.2\n\nAuthors: Ada, Grace\n\n(c) 2026\n\nHome: https://velomarch.com");
  // An empty record gives an empty text.
  EXPECT_EQ(about_text({}), L"");
}

}  // namespace
}  // namespace velomarch::windows
