#pragma once
// Text pieces end to end. (GCC 12 misreads `"..." + std::string` at -O3 as an overlapping copy,
// which fails a warnings-as-errors build.)
#include <initializer_list>
#include <string>
#include <string_view>

namespace velomarch {

inline std::string concat(std::initializer_list<std::string_view> pieces) {
  std::size_t size = 0;
  for (auto piece : pieces) size += piece.size();
  std::string out;
  out.reserve(size);
  for (auto piece : pieces) out.append(piece);
  return out;
}

}  // namespace velomarch
