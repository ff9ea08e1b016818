/*
 * Parses a page's accelerator text into an Accelerator and renders it back for display.
 * parse_accelerator splits the text on '+' and trims each token. Every token but the last must be
 * a modifier, found by modifier_from, and the last goes to key_from, which tries letters and
 * digits, DOM spellings, numpad digits, function keys and finally kNamedKeys. The result may then
 * be refused by is_system_combination. Accelerator::text() shows the modifiers in a fixed order,
 * whatever order the text gave them in.
 */
#include "modules/menu_accelerator.hpp"

#include <array>
#include <optional>
#include <vector>

#include "core/ascii.hpp"
#include "core/text_concat.hpp"

namespace velomarch::modules {
namespace {

// Several names share one display and code, so aliases such as "Escape" and "Esc" parse to equal
// Accelerators.
struct NamedKey {
  std::string_view name;     // as the page may write it, compared without case
  std::string_view display;  // as the menu shows it
  std::uint16_t virtual_key;
};

// Named keys and punctuation; letters, digits and function keys are worked out in key_from().
constexpr std::array kNamedKeys = {
    NamedKey{"Enter", "Enter", 0x0D},
    NamedKey{"Return", "Enter", 0x0D},
    NamedKey{"Tab", "Tab", 0x09},
    NamedKey{"Space", "Space", 0x20},
    NamedKey{"Backspace", "Backspace", 0x08},
    NamedKey{"Escape", "Esc", 0x1B},
    NamedKey{"Esc", "Esc", 0x1B},
    NamedKey{"Delete", "Del", 0x2E},
    NamedKey{"Del", "Del", 0x2E},
    NamedKey{"Insert", "Ins", 0x2D},
    NamedKey{"Home", "Home", 0x24},
    NamedKey{"End", "End", 0x23},
    NamedKey{"PageUp", "PgUp", 0x21},
    NamedKey{"PageDown", "PgDn", 0x22},
    NamedKey{"Left", "Left", 0x25},
    NamedKey{"ArrowLeft", "Left", 0x25},
    NamedKey{"Up", "Up", 0x26},
    NamedKey{"ArrowUp", "Up", 0x26},
    NamedKey{"Right", "Right", 0x27},
    NamedKey{"ArrowRight", "Right", 0x27},
    NamedKey{"Down", "Down", 0x28},
    NamedKey{"ArrowDown", "Down", 0x28},
    NamedKey{"PrintScreen", "PrtScn", 0x2C},
    NamedKey{"Pause", "Pause", 0x13},
    NamedKey{"CapsLock", "CapsLock", 0x14},
    NamedKey{"NumLock", "NumLock", 0x90},
    NamedKey{"ScrollLock", "ScrollLock", 0x91},
    NamedKey{"Plus", "Plus", 0xBB},
    NamedKey{"+", "Plus", 0xBB},
    NamedKey{"Equal", "=", 0xBB},
    NamedKey{"=", "=", 0xBB},
    NamedKey{"Minus", "-", 0xBD},
    NamedKey{"-", "-", 0xBD},
    NamedKey{"Comma", ",", 0xBC},
    NamedKey{",", ",", 0xBC},
    NamedKey{"Period", ".", 0xBE},
    NamedKey{".", ".", 0xBE},
    NamedKey{"Slash", "/", 0xBF},
    NamedKey{"/", "/", 0xBF},
    NamedKey{"Semicolon", ";", 0xBA},
    NamedKey{";", ";", 0xBA},
    NamedKey{"Quote", "'", 0xDE},
    NamedKey{"'", "'", 0xDE},
    NamedKey{"BracketLeft", "[", 0xDB},
    NamedKey{"[", "[", 0xDB},
    NamedKey{"BracketRight", "]", 0xDD},
    NamedKey{"]", "]", 0xDD},
    NamedKey{"Backslash", "\\", 0xDC},
    NamedKey{"\\", "\\", 0xDC},
    NamedKey{"Backquote", "`", 0xC0},
    NamedKey{"`", "`", 0xC0},
    NamedKey{"NumpadAdd", "Num +", 0x6B},
    NamedKey{"NumpadSubtract", "Num -", 0x6D},
    NamedKey{"NumpadMultiply", "Num *", 0x6A},
    NamedKey{"NumpadDivide", "Num /", 0x6F},
    NamedKey{"NumpadDecimal", "Num .", 0x6E},
    NamedKey{"NumpadEnter", "Enter", 0x0D},
};

struct NamedModifier {
  std::string_view name;
  Accelerator::Modifier modifier;
};

// Searched in order and without case. Several spellings set the same bit, so a repeated modifier
// such as "Ctrl+Control+A" is accepted and just sets that bit again.
constexpr std::array kModifiers = {
    NamedModifier{"Ctrl", Accelerator::kCtrl},
    NamedModifier{"Control", Accelerator::kCtrl},
    // Cmd on the other platform; here the same key combinations use Ctrl.
    NamedModifier{"CmdOrCtrl", Accelerator::kCtrl},
    NamedModifier{"CommandOrControl", Accelerator::kCtrl},
    NamedModifier{"CmdOrControl", Accelerator::kCtrl},
    NamedModifier{"CommandOrCtrl", Accelerator::kCtrl},
    NamedModifier{"Alt", Accelerator::kAlt},
    NamedModifier{"Option", Accelerator::kAlt},
    NamedModifier{"Shift", Accelerator::kShift},
    NamedModifier{"Super", Accelerator::kSuper},
    NamedModifier{"Win", Accelerator::kSuper},
    NamedModifier{"Meta", Accelerator::kSuper},
    NamedModifier{"Cmd", Accelerator::kSuper},
    NamedModifier{"Command", Accelerator::kSuper},
};

// Only spaces and tabs are stripped, so "Ctrl + A" gives "Ctrl" and "A". A token of blanks alone
// becomes empty and is refused by the parser.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::optional<Accelerator::Modifier> modifier_from(std::string_view token) {
  for (const auto& m : kModifiers)
    if (ascii::iequals(token, m.name)) return m.modifier;
  return std::nullopt;
}

// A decimal number in [1, 24] written without leading zeros.
std::optional<int> function_key_number(std::string_view digits) {
  // A leading zero is refused, so "F05" is not read as F5 and falls through to the named keys,
  // where it fails as an unknown key.
  if (digits.empty() || digits.size() > 2 || digits.front() == '0') return std::nullopt;
  int n = 0;
  for (char c : digits) {
    if (!ascii::is_digit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 24 ? std::optional<int>(n) : std::nullopt;
}

// Returns the first form that matches. The lambda uppercases its character and accepts only
// letters and digits, using that character as both the display name and the code: "a", "A" and
// "KeyA" all give key "A" with code 'A'. A single non-alphanumeric character such as "=" is not
// refused here and goes on to the named-key table.
std::optional<Accelerator> key_from(std::string_view token) {
  Accelerator a;
  auto single = [&](char c) -> std::optional<Accelerator> {
    const char upper = ascii::to_upper(c);
    if (ascii::is_alnum(upper)) {
      a.key = std::string(1, upper);
      a.virtual_key = static_cast<std::uint16_t>(upper);  // the virtual-key codes of letters and digits
      return a;
    }
    return std::nullopt;
  };
  if (token.size() == 1)
    if (auto k = single(token.front())) return k;
  if (token.size() == 4 && ascii::iequals(token.substr(0, 3), "Key")) return single(token[3]);
  if (token.size() == 6 && ascii::iequals(token.substr(0, 5), "Digit") && ascii::is_digit(token[5]))
    return single(token[5]);
  // "Numpad7" gives display "Num 7" and code 0x60 + 7 = 0x67.
  if (token.size() == 7 && ascii::iequals(token.substr(0, 6), "Numpad") && ascii::is_digit(token[6])) {
    a.key = concat({"Num ", std::string_view(&token[6], 1)});
    a.virtual_key = static_cast<std::uint16_t>(0x60 + (token[6] - '0'));
    return a;
  }
  // "F5" gives display "F5" and code 0x70 + 5 - 1 = 0x74. "Foo" fails the number check and goes on
  // to the table.
  if (token.size() >= 2 && (token[0] == 'F' || token[0] == 'f'))
    if (auto n = function_key_number(token.substr(1))) {
      a.key = concat({"F", std::to_string(*n)});
      a.virtual_key = static_cast<std::uint16_t>(0x70 + *n - 1);
      return a;
    }
  for (const auto& k : kNamedKeys)
    if (ascii::iequals(token, k.name)) {
      a.key = std::string(k.display);
      a.virtual_key = k.virtual_key;
      return a;
    }
  return std::nullopt;
}

// Every parse failure is reported through here with the whole original text, not just the token
// that failed.
Error invalid(std::string_view text, std::string_view reason) {
  std::string message = "invalid accelerator \"";
  message.append(text).append("\": ").append(reason);
  return Error{std::move(message)};
}

// `token` in quotes between `before` and `after`.
std::string quoted(std::string_view before, std::string_view token, std::string_view after) {
  std::string out(before);
  out.append("\"").append(token).append("\"").append(after);
  return out;
}

}  // namespace

// "shift+ctrl+s" comes out as "Ctrl+Shift+S", because the modifiers are emitted in a fixed order
// and the key was uppercased.
std::string Accelerator::text() const {
  std::string out;
  if (has(kCtrl)) out += "Ctrl+";
  if (has(kAlt)) out += "Alt+";
  if (has(kShift)) out += "Shift+";
  if (has(kSuper)) out += "Win+";
  return out + key;
}

bool is_system_combination(const Accelerator& a) {
  // Shift is masked out, so Alt+Shift+Tab counts like Alt+Tab. Any other added modifier, as in
  // Ctrl+Alt+Tab (3 rather than 2), lets the combination through. F10 is compared against the full
  // modifier set, so Shift+F10 is allowed.
  const auto without_shift = static_cast<std::uint8_t>(a.modifiers & ~Accelerator::kShift);
  switch (a.virtual_key) {
    case 0x73:  // F4
    case 0x20:  // Space
    case 0x09:  // Tab
      return without_shift == Accelerator::kAlt;
    case 0x1B:  // Esc
      return without_shift == Accelerator::kAlt || without_shift == Accelerator::kCtrl;
    case 0x79:  // F10 opens the menu bar
      return a.modifiers == 0;
    default:
      return false;
  }
}

Result<Accelerator> parse_accelerator(std::string_view text, SystemCombinations system) {
  std::vector<std::string_view> tokens;
  std::string_view rest = text;
  // "Ctrl++" and "+" name the plus key itself.
  bool plus_key = false;
  // A trailing "++" is the plus key after a separator. It is cut off before splitting so the split
  // does not produce empty tokens, and "+" is appended as the last token. "Ctrl++" becomes "Ctrl"
  // and "+", and "+" alone becomes just "+".
  if (rest == "+" || (rest.size() >= 2 && rest.substr(rest.size() - 2) == "++")) {
    plus_key = true;
    rest.remove_suffix(rest.size() == 1 ? 1 : 2);
  }
  if (!rest.empty()) {
    // Each '+' ends a token, so any other leading, doubled or trailing '+' leaves an empty token.
    // For example, "Ctrl+" gives "Ctrl" and "", which the loop below refuses.
    for (std::size_t start = 0;;) {
      const std::size_t plus = rest.find('+', start);
      tokens.push_back(
          trim(rest.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start)));
      if (plus == std::string_view::npos) break;
      start = plus + 1;
    }
  }
  if (plus_key) tokens.push_back("+");
  // Reached only for empty text. Any other text yields at least one token, possibly an empty one.
  if (tokens.empty()) return invalid(text, "it is empty");

  Accelerator out;
  // "Ctrl+Shift" fails because a modifier comes last, and "A+Ctrl" fails because a key comes
  // before the end.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    if (token.empty()) return invalid(text, "it has an empty part");
    const bool last = i + 1 == tokens.size();
    if (auto m = modifier_from(token)) {
      if (last) return invalid(text, "it names no key after its modifiers");
      out.modifiers |= *m;
      continue;
    }
    if (!last) return invalid(text, quoted("", token, " is not a modifier"));
    auto key = key_from(token);
    if (!key) return invalid(text, quoted("unknown key ", token, ""));
    out.key = std::move(key->key);
    out.virtual_key = key->virtual_key;
  }
  // Refuse is the default, used for a page's accelerators. MenuBuilder passes Allow for the
  // built-in predefined accelerators.
  if (system == SystemCombinations::Refuse && is_system_combination(out))
    return invalid(text, "the system keeps this key combination");
  return out;
}

}  // namespace velomarch::modules
