#include "core/glob.hpp"

#include "core/text.hpp"

namespace velomarch {

std::optional<GlobPattern> GlobPattern::compile(std::string_view pattern) {
  GlobPattern g;
  g.text_ = std::string(pattern);
  // Byte equality is code-point equality when the pattern is valid UTF-8 without U+FFFD, which is
  // what an invalid byte of the text reads as.
  if (pattern.find_first_of("*?[") == std::string_view::npos && is_valid_utf8(pattern) &&
      pattern.find("\xEF\xBF\xBD") == std::string_view::npos) {
    g.literal_ = true;
    return g;
  }
  const std::u32string p = utf8_to_code_points(pattern);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const char32_t c = p[i];
    if (c == U'*') {
      if (g.tokens_.empty() || g.tokens_.back().kind != Token::AnyRun) g.tokens_.push_back({Token::AnyRun});
    } else if (c == U'?') {
      g.tokens_.push_back({Token::AnyOne});
    } else if (c == U'[') {
      Token t{Token::Set};
      std::size_t j = i + 1;
      if (j < p.size() && p[j] == U'!') {
        t.negated = true;
        ++j;
      }
      // A `]` right after the opening is a member, not the end.
      bool first = true;
      for (; j < p.size() && (first || p[j] != U']'); ++j, first = false) {
        if (j + 2 < p.size() && p[j + 1] == U'-' && p[j + 2] != U']')
          t.ranges.push_back({p[j], p[j + 2]}), j += 2;
        else
          t.ranges.push_back({p[j], p[j]});
      }
      if (j >= p.size()) return std::nullopt;
      i = j;
      g.tokens_.push_back(std::move(t));
    } else {
      g.tokens_.push_back({Token::Literal, c});
    }
  }
  return g;
}

bool GlobPattern::token_matches(const Token& t, char32_t c) const {
  switch (t.kind) {
    case Token::Literal: return t.ch == c;
    case Token::AnyOne: return true;
    case Token::Set: {
      bool in = false;
      for (const auto& r : t.ranges) in = in || (r.first <= c && c <= r.last);
      return in != t.negated;
    }
    case Token::AnyRun: break;
  }
  return false;
}

bool GlobPattern::matches(std::string_view text) const {
  if (literal_) return text == text_;
  // Iterative matching with one backtrack point per `*`: linear in practice, no recursion. The
  // text is decoded as it goes (positions are byte offsets), so a match allocates nothing.
  std::size_t ti = 0, si = 0;
  std::optional<std::size_t> star_t, star_s;
  while (si < text.size()) {
    char32_t c;
    const std::size_t n = next_code_point(text, si, c);
    if (ti < tokens_.size() && tokens_[ti].kind == Token::AnyRun) {
      star_t = ti++;
      star_s = si;
    } else if (ti < tokens_.size() && token_matches(tokens_[ti], c)) {
      ++ti, si += n;
    } else if (star_t) {
      // The `*` takes one more character.
      char32_t taken;
      *star_s += next_code_point(text, *star_s, taken);
      ti = *star_t + 1;
      si = *star_s;
    } else {
      return false;
    }
  }
  while (ti < tokens_.size() && tokens_[ti].kind == Token::AnyRun) ++ti;
  return ti == tokens_.size();
}

}  // namespace velomarch
