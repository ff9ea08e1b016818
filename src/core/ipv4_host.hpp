#pragma once
// Hosts of web URLs that browsers read as IPv4 addresses: any name whose last label is a number
// ("127.1", "0x7f.0.0.1", "2130706433"), decimal, hexadecimal or octal parts alike.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velomarch {

// True when a browser would read `host` as an IPv4 address rather than as a name.
bool ends_in_a_number(std::string_view host);
// The address, or nothing when the host ends in a number but is no valid address ("1.2.3.4.5",
// "256.1.1.1"), which makes the whole URL invalid.
std::optional<std::uint32_t> parse_ipv4_host(std::string_view host);
std::string ipv4_text(std::uint32_t address);

}  // namespace velomarch
