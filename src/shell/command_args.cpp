/*
 * Converts JSON argument values to strings, booleans and floats, checks integer ranges for the
 * header's integer converters, and finds a named key in a call body. Each failure returns only the
 * bare reason text; extract_arg wraps it with the key and the command.
 */
#include "shell/command_args.hpp"

#include "core/json.hpp"

namespace velomarch {

Result<std::string> ArgConverter<std::string>::operator()(const json::value& v) const {
  if (!v.is_string()) return Error{invalid_type(v, "a string")};
  return std::string(v.get_string());
}

Result<std::string_view> ArgConverter<std::string_view>::operator()(const json::value& v) const {
  // The view points into v's string storage, so it is valid only while the call's arguments live.
  if (!v.is_string()) return Error{invalid_type(v, "a borrowed string")};
  const auto& s = v.get_string();
  return std::string_view(s.data(), s.size());
}

Result<bool> ArgConverter<bool>::operator()(const json::value& v) const {
  if (!v.is_bool()) return Error{invalid_type(v, "a boolean")};
  return v.get_bool();
}

Result<double> ArgConverter<double>::operator()(const json::value& v) const {
  // Integers are accepted as floats. Large ones lose precision; for example, 2^53+1 becomes 2^53.
  if (v.is_double()) return v.get_double();
  if (v.is_int64()) return static_cast<double>(v.get_int64());
  if (v.is_uint64()) return static_cast<double>(v.get_uint64());
  return Error{invalid_type(v, "f64")};
}

Result<float> ArgConverter<float>::operator()(const json::value& v) const {
  if (v.is_double()) return static_cast<float>(v.get_double());
  if (v.is_int64()) return static_cast<float>(v.get_int64());
  if (v.is_uint64()) return static_cast<float>(v.get_uint64());
  return Error{invalid_type(v, "f32")};
}

namespace args_detail {

Result<std::int64_t> to_signed(const json::value& v, std::int64_t min, std::int64_t max, std::string_view name) {
  // For i8, 200 fails with "invalid value: integer `200`, expected i8".
  if (v.is_int64()) {
    const auto n = v.get_int64();
    if (n < min || n > max) return Error{integer_out_of_range(v, name)};
    return n;
  }
  // A uint64 value can never be below min, since every min passed in is zero or negative, so only
  // max is checked.
  if (v.is_uint64()) {
    const auto n = v.get_uint64();
    if (n > static_cast<std::uint64_t>(max)) return Error{integer_out_of_range(v, name)};
    return static_cast<std::int64_t>(n);
  }
  return Error{invalid_type(v, name)};
}

Result<std::uint64_t> to_unsigned(const json::value& v, std::uint64_t max, std::string_view name) {
  if (v.is_int64()) {
    const auto n = v.get_int64();
    // A negative value fails before the cast; otherwise -1 would become 2^64-1 and pass as a u64.
    if (n < 0 || static_cast<std::uint64_t>(n) > max) return Error{integer_out_of_range(v, name)};
    return static_cast<std::uint64_t>(n);
  }
  if (v.is_uint64()) {
    const auto n = v.get_uint64();
    if (n > max) return Error{integer_out_of_range(v, name)};
    return n;
  }
  return Error{invalid_type(v, name)};
}

Result<const json::value*> find_arg(const wire::CallBody& body, std::string_view command, std::string_view key) {
  const auto* json_body = std::get_if<json::value>(&body);
  // A bytes payload has no keys, so a lookup of any key on it is an error.
  if (!json_body) return Error{bytes_payload(command, key)};
  const auto* object = json_body->if_object();
  // JSON that is not an object, such as an array, counts as every key being absent rather than as
  // an error.
  if (!object) return static_cast<const json::value*>(nullptr);
  // if_contains gives nullptr for an absent key, which extract_arg turns into either a missing-key
  // error or nullopt.
  return object->if_contains(json::string_view(key.data(), key.size()));
}

}  // namespace args_detail
}  // namespace velomarch
