#include "modules/packaging_marker.hpp"

#include <array>
#include <utility>

namespace velomarch::modules {

// The one copy of the marker in the executable: a named, volatile object, so the compiler neither
// folds its reads into constants nor merges it with other texts. The packaging tool finds it by its
// prefix and rewrites the last three characters; the slot has room for 27 characters and the end.
extern "C" const volatile char velomarch_packaging_marker[kPackagingMarkerLength + 1];
extern "C" const volatile char velomarch_packaging_marker[kPackagingMarkerLength + 1] = "__VELOMARCH_BUNDLE_TYPE_NSS";

std::string packaging_marker() {
  std::string text;
  for (const volatile char& c : velomarch_packaging_marker) {
    if (c == '\0') return text;
    text.push_back(c);
  }
  return text;  // no end inside the slot: longer than a marker can be, so it names nothing
}

std::optional<std::string_view> bundle_type_of(std::string_view marker) {
  if (marker.size() != kPackagingMarkerLength) return std::nullopt;
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kTypes{{
      {"DEB", "deb"},
      {"RPM", "rpm"},
      {"APP", "appimage"},
      {"MSI", "msi"},
      {"NSS", "nsis"},
  }};
  const std::string_view code = marker.substr(kPackagingMarkerLength - 3);
  for (const auto& [suffix, type] : kTypes)
    if (code == suffix) return type;
  return std::nullopt;
}

}  // namespace velomarch::modules
