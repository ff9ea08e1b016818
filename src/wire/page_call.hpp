#pragma once
// The native record of one page call and of its single outcome.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "core/json.hpp"
#include "core/url.hpp"
#include "wire/header_map.hpp"

namespace velomarch::wire {

using CallbackId = std::uint32_t;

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

}  // namespace velomarch::wire
