// Command arguments: any JSON body, every kind of argument a command takes. Each extraction
// gives a value or the page's error text, never both; numbers in error texts read back as the
// number sent; converted numbers are in range.
#include <cmath>
#include <cstdlib>

#include "bridge/channel.hpp"
#include "bridge/event_name.hpp"
#include "bridge/listener_target.hpp"
#include "fuzz_check.hpp"
#include "shell/command_args.hpp"

using namespace velomarch;

namespace {

template <class T, class... Converter>
void extract(const wire::CallBody& body, std::string_view key, Converter... convert) {
  const auto r = extract_arg<T>(body, "cmd", key, convert...);
  if (!r) FUZZ_CHECK(r.error().starts_with("invalid args `" + std::string(key) + "` for command `cmd`: "));
}

template <class I>
void extract_integer(const wire::CallBody& body) {
  const auto r = extract_arg<I>(body, "cmd", "n");
  if (!r) return;
  const json::value& v = std::get<json::value>(body).get_object().at("n");
  FUZZ_CHECK(v.is_int64() || v.is_uint64());
  FUZZ_CHECK(v.is_int64() ? static_cast<std::int64_t>(*r) == v.get_int64()
                          : static_cast<std::uint64_t>(*r) == v.get_uint64());
}

// "floating point `X`": X is the shortest text of the number, which reads back as it.
void check_float_text(const json::value& v) {
  if (!v.is_double()) return;
  const std::string text = describe_unexpected(v);
  const std::string prefix = "floating point `";
  FUZZ_CHECK(text.starts_with(prefix) && text.ends_with("`"));
  const std::string number = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  const double d = v.get_double();
  if (std::isnan(d) || std::isinf(d)) {
    FUZZ_CHECK(number == (std::isnan(d) ? "NaN" : d < 0 ? "-inf" : "inf"));
    return;
  }
  FUZZ_CHECK(std::strtod(number.c_str(), nullptr) == d);
  FUZZ_CHECK(std::signbit(std::strtod(number.c_str(), nullptr)) == std::signbit(d));
}

void walk(const json::value& v, int depth = 0) {
  check_float_text(v);
  (void)describe_unexpected(v);
  if (depth > 64) return;
  if (v.is_array())
    for (const auto& item : v.get_array()) walk(item, depth + 1);
  if (v.is_object())
    for (const auto& member : v.get_object()) walk(member.value(), depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  boost::system::error_code ec;
  json::value parsed = json::parse(fuzz_text(data, size), ec);
  if (ec) {
    // Not JSON: the bytes payload every key refuses.
    const wire::CallBody bytes = wire::RawBytes(data, data + size);
    const auto r = extract_arg<std::string>(bytes, "cmd", "k");
    FUZZ_CHECK(!r && r.error().ends_with("but the IPC call used a bytes payload"));
    return 0;
  }
  walk(parsed);
  // Every value met is tried under the key each converter reads.
  json::object keyed;
  if (parsed.is_object()) keyed = parsed.get_object();
  json::value probe = parsed.is_object() && !keyed.empty() ? keyed.begin()->value() : parsed;
  for (const char* key : {"s", "b", "f", "n", "v", "o", "e", "t", "c"}) keyed[key] = probe;
  const wire::CallBody body = json::value(keyed);
  extract<std::string>(body, "s");
  extract<std::string_view>(body, "s");
  extract<bool>(body, "b");
  extract<double>(body, "f");
  extract<float>(body, "f");
  extract<std::vector<std::uint32_t>>(body, "v");
  extract<std::optional<std::string>>(body, "o");
  extract<std::string>(body, "e", bridge::EventNameArg{});
  extract<bridge::ListenerTarget>(body, "t", bridge::ListenerTargetArg{});
  extract<wire::CallbackId>(body, "c", bridge::ChannelArg{});
  extract<std::string>(body, "missing");
  extract_integer<std::int8_t>(body);
  extract_integer<std::uint8_t>(body);
  extract_integer<std::int16_t>(body);
  extract_integer<std::uint16_t>(body);
  extract_integer<std::int32_t>(body);
  extract_integer<std::uint32_t>(body);
  extract_integer<std::int64_t>(body);
  extract_integer<std::uint64_t>(body);
  if (const auto f = extract_arg<float>(body, "cmd", "f"); f) (void)static_cast<double>(*f);
  return 0;
}
