#pragma once
// A Windows icon made from the context's straight-alpha RGBA pixels.
#include <windows.h>

#include <cstdint>
#include <span>

namespace velomarch::windows {
// Nothing (nullptr) when the size does not match or Windows refuses; the caller keeps the class icon.
HICON icon_from_rgba(std::span<const std::uint8_t> rgba, int width, int height);
}
