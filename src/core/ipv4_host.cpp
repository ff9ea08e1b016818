#include "core/ipv4_host.hpp"

#include <vector>

namespace velomarch {
namespace {

constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 32;

std::vector<std::string_view> labels(std::string_view host) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const std::size_t dot = host.find('.', start);
    out.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return out;
    start = dot + 1;
  }
}

int digit_value(char c, int radix) {
  int v = -1;
  if (c >= '0' && c <= '9')
    v = c - '0';
  else if (c >= 'a' && c <= 'f')
    v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    v = c - 'A' + 10;
  return v < radix ? v : -1;
}

// One part: "0x" hexadecimal, a leading "0" octal, decimal otherwise. Values past 32 bits are
// capped, since every such part makes the address invalid anyway.
std::optional<std::uint64_t> parse_part(std::string_view part) {
  if (part.empty()) return std::nullopt;
  int radix = 10;
  if (part.size() >= 2 && part[0] == '0' && (part[1] == 'x' || part[1] == 'X')) {
    radix = 16;
    part.remove_prefix(2);
  } else if (part.size() >= 2 && part[0] == '0') {
    radix = 8;
    part.remove_prefix(1);
  }
  std::uint64_t value = 0;
  for (char c : part) {
    const int d = digit_value(c, radix);
    if (d < 0) return std::nullopt;
    value = std::min(value * radix + d, kTooLarge);
  }
  return value;
}

// A single trailing dot ("1.2.3.4.") names the same host.
std::vector<std::string_view> address_labels(std::string_view host) {
  auto parts = labels(host);
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

}  // namespace

bool ends_in_a_number(std::string_view host) {
  // Read on every parsed URL, so it looks at the last label alone.
  if (host.size() > 1 && host.back() == '.') host.remove_suffix(1);
  const std::size_t dot = host.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? host : host.substr(dot + 1);
  if (last.empty()) return false;
  bool all_digits = true;
  for (char c : last) all_digits &= c >= '0' && c <= '9';
  return all_digits || parse_part(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4_host(std::string_view host) {
  const auto parts = address_labels(host);
  if (parts.size() > 4) return std::nullopt;
  std::uint64_t address = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto value = parse_part(parts[i]);
    if (!value) return std::nullopt;
    const bool last = i + 1 == parts.size();
    // Every part but the last is one byte; the last fills the bytes that remain.
    const std::uint64_t limit = last ? std::uint64_t{1} << (8 * (4 - i)) : 256;
    if (*value >= limit) return std::nullopt;
    address = last ? address + *value : address + (*value << (8 * (3 - i)));
  }
  return static_cast<std::uint32_t>(address);
}

std::string ipv4_text(std::uint32_t address) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!out.empty()) out += '.';
    out += std::to_string((address >> shift) & 0xFF);
  }
  return out;
}

}  // namespace velomarch
