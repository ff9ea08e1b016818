#pragma once
// The packaging marker: a 27-character text compiled into the executable that the packaging step
// rewrites in the file to name the installer it was packed into (tools/rewrite_packaging_marker.py).
// Its last three characters name the bundle type.
#include <optional>
#include <string>
#include <string_view>

namespace velomarch::modules {

inline constexpr std::size_t kPackagingMarkerLength = 27;

// The marker as the file holds it now: read through volatile, so a rewritten file answers the
// rewritten text. [thread-safe]
std::string packaging_marker();

// "DEB" → "deb", "RPM" → "rpm", "APP" → "appimage", "MSI" → "msi", "NSS" → "nsis" (the last three
// characters); anything else, or a marker of another length, names no bundle type.
std::optional<std::string_view> bundle_type_of(std::string_view marker);

}  // namespace velomarch::modules
