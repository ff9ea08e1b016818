// Reply scripts and script-template values: every script evaluates to the reply it was built
// from. The argument is read back as a JavaScript engine would (a literal, or the single-quoted
// text inside JSON.parse('…')) and compared with Boost.JSON's reading of the reply.
#include "bridge/reply_script.hpp"
#include "core/json.hpp"
#include "core/text.hpp"
#include "fuzz_check.hpp"
#include "js_literal.hpp"
#include "shell/script_template.hpp"

using namespace velomarch;

namespace {

constexpr std::string_view kOpen = "JSON.parse('";
constexpr std::string_view kClose = "')";

// The JSON text an argument expression stands for.
std::optional<std::string> argument_json(std::string_view argument) {
  if (!argument.starts_with(kOpen)) return std::string(argument);
  if (!argument.ends_with(kClose)) return std::nullopt;
  argument.remove_prefix(kOpen.size());
  argument.remove_suffix(kClose.size());
  return read_single_quoted_body(argument);
}

void check_evaluates_to(std::string_view argument, const json::value& expected) {
  const auto text = argument_json(argument);
  FUZZ_CHECK(text.has_value());
  boost::system::error_code ec;
  const json::value got = json::parse(*text, ec);
  FUZZ_CHECK(!ec);
  FUZZ_CHECK(got == expected);
}

void check_reply_script(wire::CallbackId id, std::string_view json_text, const json::value& expected) {
  const std::string script = bridge::reply_script(id, json_text);
  const std::string head = "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(id) + ", ";
  FUZZ_CHECK(script.starts_with(head) && script.ends_with(")"));
  const std::string_view argument = std::string_view(script).substr(head.size(), script.size() - head.size() - 1);
  check_evaluates_to(argument, expected);
  // A literal object must read as JSON.parse reads it: no key may be "__proto__", which a literal
  // takes as the prototype (a \u escape could spell it).
  if (argument.starts_with("{") || argument.starts_with("["))
    FUZZ_CHECK(argument.find("__proto__") == std::string_view::npos && argument.find("\\u") == std::string_view::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz_text(data, size);
  boost::system::error_code ec;
  json::value value = json::parse(input, ec);
  std::string json_text(input);
  if (ec) {  // anything else travels as a string (of valid UTF-8, as every JSON text we reply with)
    value = json::string(repair_utf8(input));
    json_text = json::serialize(value);
  }
  const wire::CallbackId id = size ? data[0] * 16777619u : 0;
  check_reply_script(id, json_text, value);
  check_evaluates_to(shell::json_parse_expression(json_text), value);

  // The same value many times over, in an array laid out with line breaks: past the size at which
  // replies are wrapped in JSON.parse('…').
  std::string large = "[\n";
  json::array expected;
  while (large.size() <= bridge::kJsonParseThreshold) {
    large.append(json_text).append(",\r\n ");
    expected.push_back(value);
  }
  large.append(json_text).append("\n]");
  expected.push_back(value);
  check_reply_script(id, large, expected);
  return 0;
}
