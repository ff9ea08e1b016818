// Posted messages: any text gives a call or the parser's message, and the message's console
// script is one call with one JSON string in it.
#include "bridge/call_message.hpp"
#include "core/json.hpp"
#include "fuzz_check.hpp"

using namespace velomarch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = bridge::parse_call_message(fuzz_text(data, size));
  if (parsed) return 0;
  const std::string script = bridge::console_error_script(parsed.error());
  FUZZ_CHECK(script.starts_with("console.error(") && script.ends_with(")"));
  boost::system::error_code ec;
  const json::value argument = json::parse(std::string_view(script).substr(14, script.size() - 15), ec);
  FUZZ_CHECK(!ec && argument.is_string() && argument.get_string() == parsed.error());
  return 0;
}
