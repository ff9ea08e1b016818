/*
 * Builds an HICON from tightly packed RGBA pixels. The pixels are copied, swapped to BGRA, into a
 * 32-bit top-down DIB section, which is paired with a monochrome mask in CreateIconIndirect. Both
 * bitmaps are deleted once the icon exists, and the returned icon belongs to the caller.
 */
#include "platform/windows/win32/window_icon.hpp"

#include <cstring>

namespace velomarch::windows {

HICON icon_from_rgba(std::span<const std::uint8_t> rgba, int width, int height) {
  // The buffer must hold exactly width*height*4 bytes; for example, a 16x16 icon needs 1024. The
  // product is computed in size_t.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return nullptr;

  BITMAPV5HEADER bi{};
  bi.bV5Size = sizeof(bi);
  bi.bV5Width = width;
  bi.bV5Height = -height;  // top-down rows, as the bytes are stored
  bi.bV5Planes = 1;
  bi.bV5BitCount = 32;
  bi.bV5Compression = BI_BITFIELDS;
  bi.bV5RedMask = 0x00FF0000;
  bi.bV5GreenMask = 0x0000FF00;
  bi.bV5BlueMask = 0x000000FF;
  bi.bV5AlphaMask = 0xFF000000;

  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(nullptr, screen);
  if (!color) return nullptr;
  // Icons take straight (not premultiplied) alpha in BGRA order.
  auto* out = static_cast<std::uint8_t*>(bits);
  // Red at i and blue at i+2 trade places, while green and alpha keep their positions.
  for (std::size_t i = 0; i < rgba.size(); i += 4) {
    out[i + 0] = rgba[i + 2];
    out[i + 1] = rgba[i + 1];
    out[i + 2] = rgba[i + 0];
    out[i + 3] = rgba[i + 3];
  }
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);  // alpha decides; the mask is unused

  ICONINFO info{};
  info.fIcon = TRUE;
  info.hbmColor = color;
  info.hbmMask = mask;
  HICON icon = CreateIconIndirect(&info);
  DeleteObject(color);
  DeleteObject(mask);
  return icon;
}

}  // namespace velomarch::windows
