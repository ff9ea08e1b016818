#include "platform/windows/menu/menu_bitmap.hpp"

#include <cstring>

#include "platform/windows/system_function.hpp"

namespace velomarch::windows {

int menu_icon_side(UINT dpi) {
  using ForDpiFn = int(WINAPI*)(int, UINT);
  // Windows 10 1607 and later only; older systems take the system DPI's metrics.
  static const auto for_dpi = system_function<ForDpiFn>(L"user32.dll", "GetSystemMetricsForDpi");
  if (dpi != 0 && for_dpi) {
    if (const int side = for_dpi(SM_CXSMICON, dpi); side > 0) return side;
  }
  return GetSystemMetrics(SM_CXSMICON);
}

UINT window_dpi(HWND window) {
  using ForWindowFn = UINT(WINAPI*)(HWND);
  static const auto for_window = system_function<ForWindowFn>(L"user32.dll", "GetDpiForWindow");
  return window && for_window ? for_window(window) : 0;
}

HBITMAP make_menu_bitmap(const modules::Image& image, int side) {
  const std::uint32_t w = image.width(), h = image.height();
  if (w == 0 || h == 0 || side <= 0) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = side;
  info.bmiHeader.biHeight = -side;  // top-down, as the image's rows are
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return bitmap;
  auto* out = static_cast<std::uint8_t*>(bits);
  const auto& rgba = image.rgba();
  // Nearest pixel is enough for an icon of a few pixels; menus want BGRA with alpha multiplied in.
  for (int y = 0; y < side; ++y) {
    const std::uint32_t sy =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * h / static_cast<std::uint32_t>(side));
    for (int x = 0; x < side; ++x) {
      const std::uint32_t sx =
          static_cast<std::uint32_t>(static_cast<std::uint64_t>(x) * w / static_cast<std::uint32_t>(side));
      const std::uint8_t* p = &rgba[(static_cast<std::size_t>(sy) * w + sx) * 4];
      std::uint8_t* q =
          &out[(static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)) * 4];
      const unsigned a = p[3];
      q[0] = static_cast<std::uint8_t>(p[2] * a / 255);
      q[1] = static_cast<std::uint8_t>(p[1] * a / 255);
      q[2] = static_cast<std::uint8_t>(p[0] * a / 255);
      q[3] = static_cast<std::uint8_t>(a);
    }
  }
  return bitmap;
}

}  // namespace velomarch::windows
