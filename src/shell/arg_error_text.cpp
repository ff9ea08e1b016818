/*
 * Produces the error texts for command arguments. These are descriptions of an unexpected JSON
 * value, the invalid type and invalid value messages, and the wording for a missing key, a bytes
 * payload and the frame around a reason. Floats are rewritten from Boost.JSON's scientific output
 * into a layout that always shows a fraction or an exponent. Strings are quoted with escapes for
 * controls and invisible characters.
 */
#include "shell/arg_error_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/text.hpp"

namespace velomarch {
namespace {

// The shortest digits that read back as `d`, in ryu's layout, which the page's error texts use for
// floats: "1.0", "1.5", "0.001", "1e300", "1.5e-7".
std::string format_float(double d) {
  // Special values are handled first, because the parsing below expects a finite, non-zero number
  // whose text has an exponent.
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  if (d == 0) return std::signbit(d) ? "-0.0" : "0.0";

  // Boost.JSON writes a finite double as its shortest round-trip digits in scientific form, as
  // std::to_chars would; using it keeps a second float formatter (about 150 KB) out of the exe.
  const std::string text = json::serialize(json::value(d));
  std::string_view sci = text;  // "-1.2345E7"
  std::string out;
  // The sign is copied and then removed, so the digits and the exponent come from the magnitude
  // alone.
  if (sci.front() == '-') out += '-', sci.remove_prefix(1);
  const auto e = sci.find_first_of("eE");
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());

  const int length = static_cast<int>(digits.size());
  const int kk = exponent + 1;  // 10^(kk-1) <= |d| < 10^kk
  // k is the count of zeros between the last digit and the point. For digits 12345 with kk 8, k is
  // 3.
  const int k = kk - length;
  // A whole number of at most 16 digits: digits 12345 with kk 8 gives "12345000.0".
  if (k >= 0 && kk <= 16) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (kk > 0 && kk <= 16) {
    // The point falls inside the digits: digits 15 with kk 1 gives "1.5".
    out += digits.substr(0, static_cast<std::size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(kk));
  } else if (kk > -5 && kk <= 0) {
    // A small value: 0.001 has digits 1 and kk -2, so two zeros follow "0." and the result is
    // "0.001".
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out += digits;
  } else {
    // Anything else is written in scientific form with exponent kk-1. Digits 15 with exponent -7
    // gives "1.5e-7", and digits 1 with exponent 300 gives "1e300".
    out += digits[0];
    if (length > 1) out += '.', out += digits.substr(1);
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

// Code points a debug-quoted string shows as \u{..}: controls, separators, format characters,
// private use, non-characters and the common combining marks. (Close to, not exactly, Unicode's
// printable set; it only shapes error texts.)
bool shown_as_escape(char32_t c) {
  // C0 and C1 controls, including DEL.
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  // Spaces other than the ASCII space, and invisible formatting characters.
  if (c == 0xa0 || c == 0xad || c == 0x1680 || (c >= 0x2000 && c <= 0x200f) || (c >= 0x2028 && c <= 0x202f) ||
      (c >= 0x205f && c <= 0x206f) || c == 0x3000 || c == 0xfeff || (c >= 0xfff9 && c <= 0xfffb))
    return true;
  // Combining-mark blocks and variation selectors.
  if ((c >= 0x300 && c <= 0x36f) || (c >= 0x1ab0 && c <= 0x1aff) || (c >= 0x1dc0 && c <= 0x1dff) ||
      (c >= 0x20d0 && c <= 0x20ff) || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xfe20 && c <= 0xfe2f))
    return true;
  if ((c >= 0xe000 && c <= 0xf8ff) || c >= 0xf0000 || (c >= 0xe0000 && c <= 0xe0fff)) return true;
  // The mask matches the last two code points of every plane, such as U+FFFE and U+1FFFF.
  return (c & 0xfffe) == 0xfffe || (c >= 0xfdd0 && c <= 0xfdef);
}

std::string debug_quote(std::string_view text) {
  std::string out = "\"";
  for (char32_t c : utf8_to_code_points(text)) {
    switch (c) {
      case U'\0':
        out += "\\0";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\n':
        out += "\\n";
        continue;
      case U'\\':
        out += "\\\\";
        continue;
      case U'"':
        out += "\\\"";
        continue;
      default:
        break;
    }
    if (shown_as_escape(c)) {
      char hex[16];
      const auto end = std::to_chars(hex, hex + sizeof hex, static_cast<std::uint32_t>(c), 16).ptr;
      out.append("\\u{").append(hex, end).append("}");
    } else {
      append_utf8(out, c);
    }
  }
  out += '"';
  return out;
}

std::string backquoted(std::string_view kind, std::string_view value) {
  std::string out(kind);
  out.append(" `").append(value).append("`");
  return out;
}

// Any value not stored as int64 is read as uint64, so callers must pass integer kinds only.
std::string integer_text(const json::value& v) {
  return v.is_int64() ? std::to_string(v.get_int64()) : std::to_string(v.get_uint64());
}

}  // namespace

std::string describe_unexpected(const json::value& v) {
  switch (v.kind()) {
    case json::kind::null:
      return "null";
    case json::kind::bool_:
      return backquoted("boolean", v.get_bool() ? "true" : "false");
    case json::kind::int64:
    case json::kind::uint64:
      return backquoted("integer", integer_text(v));
    case json::kind::double_:
      return backquoted("floating point", format_float(v.get_double()));
    case json::kind::string: {
      const auto& s = v.get_string();
      return "string " + debug_quote(std::string_view(s.data(), s.size()));
    }
    case json::kind::array:
      return "sequence";
    case json::kind::object:
      return "map";
  }
  // Reached only when kind holds a value outside the listed cases.
  return "unknown";
}

std::string invalid_type(const json::value& v, std::string_view expected) {
  return "invalid type: " + describe_unexpected(v) + ", expected " + std::string(expected);
}

std::string invalid_value(std::string_view unexpected, std::string_view expected) {
  std::string out = "invalid value: ";
  out.append(unexpected).append(", expected ").append(expected);
  return out;
}

std::string integer_out_of_range(const json::value& v, std::string_view expected) {
  return invalid_value(backquoted("integer", integer_text(v)), expected);
}

namespace args_detail {

std::string bytes_payload(std::string_view command, std::string_view key) {
  std::string reason = "command ";
  reason.append(command).append(" expected a value for key ").append(key);
  reason += " but the IPC call used a bytes payload";
  return reason;
}

std::string missing_key(std::string_view command, std::string_view key) {
  std::string out = "command ";
  out.append(command).append(" missing required key ").append(key);
  return out;
}

std::string invalid_args(std::string_view key, std::string_view command, std::string_view reason) {
  std::string out = "invalid args `";
  out.append(key).append("` for command `").append(command).append("`: ").append(reason);
  return out;
}

}  // namespace args_detail
}  // namespace velomarch
