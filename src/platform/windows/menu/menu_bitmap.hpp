#pragma once
// A menu item's icon as Windows draws it: a 32-bit top-down bitmap with premultiplied alpha, made
// from the image's straight RGBA pixels and scaled to the small-icon size.
#include <windows.h>

#include "modules/image.hpp"

namespace velomarch::windows {

// Null when the image is empty or the bitmap cannot be made. The caller owns the bitmap.
HBITMAP make_menu_bitmap(const modules::Image& image, int side);

}  // namespace velomarch::windows
