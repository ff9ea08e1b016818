#pragma once
// URLs and origins over Boost.URL. An origin is scheme, host and port, the port filled in with the
// scheme's default when the URL names none.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velomarch {

struct Origin {
  std::string scheme;  // lower case
  std::string host;    // lower case for domain names
  std::optional<std::uint16_t> port;  // the explicit port or the scheme's default; absent if neither
  friend bool operator==(const Origin&, const Origin&) = default;
};

std::optional<std::uint16_t> default_port(std::string_view scheme);

// An absolute URL, kept in its serialised form.
class Url {
 public:
  Url() : text_("about:blank") {}
  static std::optional<Url> parse(std::string_view text);

  const std::string& text() const { return text_; }
  std::string scheme() const;  // lower case
  std::string host() const;    // as written, percent-decoded; lower case for names
  std::string path() const;
  Origin origin() const;

  // Standard resolution of a relative reference against this URL; nothing if `reference` is not one.
  std::optional<Url> resolve(std::string_view reference) const;

  friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

 private:
  explicit Url(std::string text) : text_(std::move(text)) {}
  std::string text_;
};

}  // namespace velomarch
