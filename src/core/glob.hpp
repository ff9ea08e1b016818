#pragma once
// Glob patterns over labels and URLs: `*` any run of characters (slashes included), `?` one
// character, `[set]` / `[!set]` with ranges, every other character literal. A pattern matches the
// whole text, case-sensitively. Characters are Unicode code points, not bytes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velomarch {

class GlobPattern {
 public:
  // Nothing when a `[` is never closed.
  static std::optional<GlobPattern> compile(std::string_view pattern);

  bool matches(std::string_view text) const;
  const std::string& text() const { return text_; }

 private:
  struct Range {
    char32_t first, last;
  };
  struct Token {
    enum Kind { Literal, AnyOne, AnyRun, Set } kind;
    char32_t ch = 0;
    bool negated = false;
    std::vector<Range> ranges;
  };
  bool token_matches(const Token& t, char32_t c) const;

  std::string text_;
  // A pattern of plain characters (most label patterns) matches by comparing bytes and has no
  // tokens, so copying one with a grant allocates nothing.
  bool literal_ = false;
  std::vector<Token> tokens_;
};

}  // namespace velomarch
