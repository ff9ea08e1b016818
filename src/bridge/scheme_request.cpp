/*
 * Turns a custom-scheme request into a wire::PageCall. The command key comes from the URL path.
 * CallHeaders picks the five needed headers out in one pass. parse_scheme_request then checks
 * content type, invoke key, origin, callback id, error id and body in that order, and returns the
 * first failure's message as the error. The call's fields are filled only after every check has
 * passed.
 */
#include "bridge/scheme_request.hpp"

#include <algorithm>

#include "bridge/decimal.hpp"
#include "bridge/json_reader.hpp"
#include "bridge/media_type.hpp"
#include "core/ascii.hpp"
#include "core/text.hpp"

namespace velomarch::bridge {
namespace {

// The headers a call is read from, found in one pass over the request's headers: cheaper than a
// map lookup for each, as the names differ in length and most comparisons end there.
struct CallHeaders {
  // These point into the header map given to the constructor and stay usable only while that map
  // lives unchanged. In parse_scheme_request that map is request.headers, which is moved away only
  // after the last use of these pointers.
  const std::string* content_type = nullptr;
  const std::string* invoke_key = nullptr;
  const std::string* origin = nullptr;
  const std::string* callback = nullptr;
  const std::string* error = nullptr;

  explicit CallHeaders(const wire::HeaderMap& headers) {
    // Names match without regard to case; when a name appears more than once, the last occurrence
    // is kept.
    for (const auto& [name, value] : headers) {
      if (ascii::iequals(name, "Content-Type"))
        content_type = &value;
      else if (ascii::iequals(name, "Shell-Invoke-Key"))
        invoke_key = &value;
      else if (ascii::iequals(name, "Origin"))
        origin = &value;
      else if (ascii::iequals(name, "Shell-Callback"))
        callback = &value;
      else if (ascii::iequals(name, "Shell-Error"))
        error = &value;
    }
  }
};

struct CallbackHeader {
  // The three messages one header can produce: absent, not visible text, or not a decimal id.
  std::string_view missing, not_text, not_numeric;
};
constexpr CallbackHeader kCallbackHeader{"missing Shell-Callback header",
                                         "Shell callback header value must be a string",
                                         "Shell callback header value must be a numeric string"};
constexpr CallbackHeader kErrorHeader{"missing Shell-Error header", "Shell error header value must be a string",
                                      "Shell error header value must be a numeric string"};

// h supplies the wording, so the Shell-Callback and Shell-Error headers share one reader. A value
// that fails is_visible_ascii_or_tab gets not_text; any other unparseable value gets not_numeric.
Result<wire::CallbackId> read_callback(const std::string* value, const CallbackHeader& h) {
  if (!value) return Error{std::string(h.missing)};
  // A number is visible text, so the text check is needed only to name what is wrong.
  if (auto id = parse_u32_decimal(*value)) return *id;
  if (!is_visible_ascii_or_tab(*value)) return Error{std::string(h.not_text)};
  return Error{std::string(h.not_numeric)};
}

// Octet-stream bytes are moved out of body without a copy. JSON is parsed into a value. Any other
// media type fails, with its text in the message.
Result<wire::CallBody> read_body(const MediaType& type, wire::RawBytes& body) {
  if (type.is("application", "octet-stream")) return wire::CallBody{std::move(body)};
  if (type.is("application", "json")) {
    // Calls without arguments send "{}"; they need no parser.
    if (body.empty() || (body.size() == 2 && body[0] == '{' && body[1] == '}')) return wire::CallBody{json::object()};
    // Views the bytes as characters in place, so the parser reads the body without copying it.
    auto v = read_json({reinterpret_cast<const char*>(body.data()), body.size()});
    if (!v) return Error{v.error()};
    return wire::CallBody{std::move(v).value()};
  }
  return Error{"content type " + std::string(type.text) + " is not implemented"};
}
}  // namespace

// The comparison is exact and case-sensitive, so "post" is Other.
RequestMethod classify_method(std::string_view method) {
  if (method == "POST") return RequestMethod::Post;
  if (method == "OPTIONS") return RequestMethod::Options;
  return RequestMethod::Other;
}

std::string command_key_from_url(std::string_view url) {
  if (auto scheme_end = url.find("://"); scheme_end != std::string_view::npos) {
    url.remove_prefix(scheme_end + 3);
    // The authority ends at the first '/', '?' or '#'. With none of these, all the rest is
    // authority and the key comes out empty.
    const std::size_t path_at = find_first_of(url, "/?#");
    url.remove_prefix(path_at == std::string_view::npos ? url.size() : path_at);
  }
  // Text without "://" is taken as a path already.
  url = url.substr(0, find_first_of(url, "?#"));
  if (!url.empty() && url.front() == '/') url.remove_prefix(1);
  // Pure ASCII with no '%' needs neither decoding nor a UTF-8 check.
  const bool plain = url.find('%') == std::string_view::npos &&
                     std::all_of(url.begin(), url.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (plain) return std::string(url);
  std::string key = percent_decode(url);
  if (is_valid_utf8(key)) return key;
  // Decoded bytes may form invalid UTF-8, so they are repaired rather than rejected.
  return repair_utf8(key);
}

Result<wire::PageCall> parse_scheme_request(shell::SchemeRequest request) {
  wire::PageCall call;
  call.cmd = command_key_from_url(request.url);

  const CallHeaders headers(request.headers);
  // A request without Content-Type is read as octet-stream.
  std::optional<MediaType> type = MediaType{"application", "octet-stream", "application/octet-stream"};
  if (headers.content_type) {
    type = parse_media_type(*headers.content_type);
    // A Content-Type that is present but unparseable fails the call instead of falling back to the
    // default.
    if (!type) return Error{"unknown content type"};
  }

  const std::string* key = headers.invoke_key;
  if (!key) return Error{"missing Shell-Invoke-Key header"};
  if (!is_visible_ascii_or_tab(*key)) return Error{"Shell invoke key header value must be a string"};

  const std::string* origin = headers.origin;
  if (!origin) return Error{"missing Origin header"};
  if (!is_visible_ascii_or_tab(*origin)) return Error{"Origin header value must be a string"};
  auto url = Url::parse(*origin);
  if (!url) return Error{"Origin header is not a valid URL"};

  auto callback = read_callback(headers.callback, kCallbackHeader);
  if (!callback) return Error{callback.error()};
  auto error = read_callback(headers.error, kErrorHeader);
  if (!error) return Error{error.error()};

  // The body is read last, so JSON parsing is spent only on calls whose headers passed.
  auto body = read_body(*type, request.body);
  if (!body) return Error{body.error()};

  call.callback = callback.value();
  call.error = error.value();
  call.url = std::move(*url);
  call.body = std::move(body).value();
  // key points into request.headers, so it is copied before those headers are moved on the next
  // line.
  call.invoke_key = *key;
  call.headers = std::move(request.headers);
  return call;
}

}  // namespace velomarch::bridge
