#pragma once
// The native record of one page call and of its single outcome.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/url.hpp"

namespace velomarch {

using CallbackId = std::uint32_t;

// Header names compare case-insensitively; the map keeps the spelling of the first one seen.
struct HeaderNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] == b[i]) continue;  // the usual case, and cheaper than folding both
      const auto ca = static_cast<unsigned char>(a[i] >= 'A' && a[i] <= 'Z' ? a[i] + 32 : a[i]);
      const auto cb = static_cast<unsigned char>(b[i] >= 'A' && b[i] <= 'Z' ? b[i] + 32 : b[i]);
      if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
  }
};
using HeaderMap = std::map<std::string, std::string, HeaderNameLess>;

using RawBytes = std::vector<std::uint8_t>;
// A call's arguments: a JSON value, or the raw bytes of an octet-stream body.
using CallBody = std::variant<json::value, RawBytes>;

struct PageCall {
  std::string cmd;
  CallbackId callback = 0;
  CallbackId error = 0;
  Url url;
  CallBody body;
  HeaderMap headers;
  std::string invoke_key;
};

// Exactly one per call that passes the invoke-key test.
struct CallOutcome {
  struct JsonSuccess {
    std::string json_text;
  };
  struct BytesSuccess {
    RawBytes bytes;
  };
  struct Failure {
    json::value value;  // as a rule a JSON string holding an error text
  };
  std::variant<JsonSuccess, BytesSuccess, Failure> value;

  static CallOutcome ok_json(std::string json_text) { return {JsonSuccess{std::move(json_text)}}; }
  static CallOutcome ok_value(const json::value& v) { return {JsonSuccess{json::serialize(v)}}; }
  static CallOutcome ok_bytes(RawBytes bytes) { return {BytesSuccess{std::move(bytes)}}; }
  static CallOutcome fail(std::string_view message) { return {Failure{json::string(message)}}; }
  static CallOutcome fail_value(json::value v) { return {Failure{std::move(v)}}; }
};

}  // namespace velomarch
