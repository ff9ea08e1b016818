// Event names, which go into scripts inside single quotes: a valid name holds nothing that could
// end or escape the quotes, and the native and argument checks agree with the rule.
#include "bridge/event_name.hpp"
#include "core/text.hpp"
#include "fuzz_check.hpp"

using namespace velomarch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view name = fuzz_text(data, size);
  const bool valid = bridge::is_valid_event_name(name);
  FUZZ_CHECK(valid == bridge::check_native_event_name(name).ok());
  if (valid) {
    FUZZ_CHECK(is_valid_utf8(name));
    for (char c : name) FUZZ_CHECK(c != '\'' && c != '\\' && c != '\n' && c != '\r' && c != '"' && c != '<');
    FUZZ_CHECK(escape_single_quoted(name) == name);
  }
  if (is_valid_utf8(name)) {
    const auto arg = bridge::EventNameArg{}(json::string(name));
    FUZZ_CHECK(arg.ok() == valid);
  }
  return 0;
}
