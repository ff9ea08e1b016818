#pragma once
// Takes one named argument out of a page call's arguments, converted to the type a command wants.
// Failures carry the exact text the page sees:
//   "invalid args `<key>` for command `<command>`: <reason>"
// where the reason is a missing key, a bytes payload, or a serde-style "invalid type: ..., expected ..."
// description of the value found. Pure functions. [thread-safe]
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/json.hpp"
#include "core/result.hpp"
#include "shell/arg_error_text.hpp"
#include "wire/page_call.hpp"

namespace velomarch {

// Converters turn the JSON value found under the key into T; their error is the bare reason, which
// extraction wraps. A custom converter is any callable `(const json::value&) -> Result<T>`.
template <class T>
struct ArgConverter;

template <>
struct ArgConverter<std::string> {
  Result<std::string> operator()(const json::value& v) const;
};
// Points into the call's arguments, which must outlive it.
template <>
struct ArgConverter<std::string_view> {
  Result<std::string_view> operator()(const json::value& v) const;
};
template <>
struct ArgConverter<bool> {
  Result<bool> operator()(const json::value& v) const;
};
template <>
struct ArgConverter<double> {
  Result<double> operator()(const json::value& v) const;
};
template <>
struct ArgConverter<float> {
  Result<float> operator()(const json::value& v) const;
};
// Any JSON value, as sent.
template <>
struct ArgConverter<json::value> {
  Result<json::value> operator()(const json::value& v) const { return v; }
};

namespace args_detail {
Result<std::int64_t> to_signed(const json::value& v, std::int64_t min, std::int64_t max, std::string_view name);
Result<std::uint64_t> to_unsigned(const json::value& v, std::uint64_t max, std::string_view name);

template <class I>
constexpr std::string_view integer_name() {
  constexpr bool s = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1:
      return s ? "i8" : "u8";
    case 2:
      return s ? "i16" : "u16";
    case 4:
      return s ? "i32" : "u32";
    default:
      return s ? "i64" : "u64";
  }
}
}  // namespace args_detail

template <class I>
requires std::integral<I> &&(!std::same_as<I, bool>)struct ArgConverter<I> {
  Result<I> operator()(const json::value& v) const {
    constexpr auto name = args_detail::integer_name<I>();
    if constexpr (std::is_signed_v<I>) {
      auto r = args_detail::to_signed(v, std::numeric_limits<I>::min(), std::numeric_limits<I>::max(), name);
      if (!r) return Error{r.error()};
      return static_cast<I>(*r);
    } else {
      auto r = args_detail::to_unsigned(v, std::numeric_limits<I>::max(), name);
      if (!r) return Error{r.error()};
      return static_cast<I>(*r);
    }
  }
};

// Every element converted; the first failure is the reason.
template <class T>
struct ArgConverter<std::vector<T>> {
  Result<std::vector<T>> operator()(const json::value& v) const {
    if (!v.is_array()) return Error{invalid_type(v, "a sequence")};
    std::vector<T> out;
    out.reserve(v.get_array().size());
    for (const auto& item : v.get_array()) {
      auto r = ArgConverter<T>{}(item);
      if (!r) return Error{r.error()};
      out.push_back(std::move(*r));
    }
    return out;
  }
};

namespace args_detail {
// The value under `key`, or nullptr when the arguments are JSON without it; a bytes payload is an error.
Result<const json::value*> find_arg(const wire::CallBody& body, std::string_view command, std::string_view key);

template <class T>
struct Optional : std::false_type {
  using converter = ArgConverter<T>;
};
template <class T>
struct Optional<std::optional<T>> : std::true_type {
  using converter = ArgConverter<T>;
};
}  // namespace args_detail

// The argument `key` of `command`. For std::optional<T>, an absent key or null gives nullopt and
// `convert` turns other values into T.
template <class T, class Converter>
Result<T> extract_arg(const wire::CallBody& body, std::string_view command, std::string_view key, Converter&& convert) {
  auto found = args_detail::find_arg(body, command, key);
  if (!found) return Error{args_detail::invalid_args(key, command, found.error())};
  const json::value* v = *found;
  if constexpr (args_detail::Optional<T>::value) {
    if (!v || v->is_null()) return T{};
    auto r = convert(*v);
    if (!r) return Error{args_detail::invalid_args(key, command, r.error())};
    return T(std::move(*r));
  } else {
    if (!v) return Error{args_detail::invalid_args(key, command, args_detail::missing_key(command, key))};
    auto r = convert(*v);
    if (!r) return Error{args_detail::invalid_args(key, command, r.error())};
    return T(std::move(*r));
  }
}

template <class T>
Result<T> extract_arg(const wire::CallBody& body, std::string_view command, std::string_view key) {
  return extract_arg<T>(body, command, key, typename args_detail::Optional<T>::converter{});
}

}  // namespace velomarch
