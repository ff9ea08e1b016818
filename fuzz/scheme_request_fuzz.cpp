// Custom-scheme requests below the bridge: the command key read from any URL, media types, and
// the request checks. Input: the URL, then "Name: value" header lines, a blank line and the body.
#include "bridge/media_type.hpp"
#include "bridge/scheme_request.hpp"
#include "core/text.hpp"
#include "fuzz_check.hpp"

using namespace velomarch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto [url, rest] = fuzz_split(fuzz_text(data, size));
  // A key is always valid UTF-8, however it was encoded.
  FUZZ_CHECK(is_valid_utf8(bridge::command_key_from_url(url)));

  shell::SchemeRequest request{"POST", std::string(url), {}, {}};
  std::string_view headers = rest;
  if (const auto blank = rest.find("\n\n"); blank != std::string_view::npos) {
    headers = rest.substr(0, blank);
    const auto body = rest.substr(blank + 2);
    request.body.assign(body.begin(), body.end());
  }
  while (!headers.empty()) {
    auto [line, next] = fuzz_split(headers);
    if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      const std::string_view value = line.substr(colon + 1);
      request.headers.emplace(std::string(line.substr(0, colon)), std::string(value));
      if (const auto type = bridge::parse_media_type(value)) {
        FUZZ_CHECK(!type->type.empty() && !type->subtype.empty());
        FUZZ_CHECK(type->is(type->type, type->subtype));
      }
    }
    if (next.data() == nullptr) break;
    headers = next;
  }
  const auto call = bridge::parse_scheme_request(std::move(request));
  if (!call) FUZZ_CHECK(!call.error().empty());
  return 0;
}
