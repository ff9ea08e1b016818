#pragma once
// Names for the cases of parameterised tests, made from the text that says which case it is, so one
// case can be run by name (--gtest_filter, ctest -R) and keeps its name from build to build.
//
//   INSTANTIATE_TEST_SUITE_P(Cases, UrlText, ::testing::Values(...),
//                            case_names::by([](const TextCase& c) { return c.text; }));
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace velomarch::case_names {

inline constexpr std::size_t kMaxLength = 64;

inline bool is_ascii_alnum(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}

// GoogleTest allows only ASCII letters, digits and underscores: every run of anything else
// (punctuation, spaces, bytes of other characters) becomes one underscore. Never empty, at most
// kMaxLength characters, and never digits alone, which would read as the index GoogleTest names
// cases by.
template <class Char>
std::string legal(std::basic_string_view<Char> text) {
  std::string name;
  for (Char c : text) {
    if (name.size() >= kMaxLength) break;
    if (is_ascii_alnum(static_cast<wchar_t>(c)))
      name += static_cast<char>(c);
    else if (name.empty() || name.back() != '_')
      name += '_';
  }
  if (name.empty()) return "empty";
  if (name.find_first_not_of("0123456789") == std::string::npos) return std::string("number_") + name;
  return name;
}

inline std::string legal(std::string_view text) { return legal<char>(text); }
inline std::string legal(std::wstring_view text) { return legal<wchar_t>(text); }
inline std::string legal(const char* text) { return text ? legal(std::string_view(text)) : "null"; }
inline std::string legal(const wchar_t* text) { return text ? legal(std::wstring_view(text)) : "null"; }

// GoogleTest names one instantiation's cases in order, index 0 first, so the names handed out since
// the last index 0 are that instantiation's. A case whose name is taken gets its index appended:
// only the later of two look-alike cases carries a number, and it keeps it from build to build.
inline std::string unique(std::string name, std::size_t index) {
  static std::map<std::string, std::size_t> taken;
  if (index == 0) taken.clear();
  for (;;) {
    auto [it, fresh] = taken.emplace(name, index);
    if (fresh || it->second == index) return name;
    name += '_';
    name += std::to_string(index);
  }
}

// The name generator: `pick` takes the identifying text (std::string, string_view, C string or a
// wide one) from a case.
template <class Pick>
auto by(Pick pick) {
  return [pick](const auto& info) { return unique(legal(pick(info.param)), info.index); };
}

// For cases that are a text themselves.
inline auto by_text() {
  return by([](const auto& text) { return text; });
}

}  // namespace velomarch::case_names
