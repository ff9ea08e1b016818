/*
 * Builds the answers of the ipc custom scheme: the preflight answer, plain-text status answers and
 * the 200 answer for a finished call. It also provides a reply route whose sink converts a call
 * outcome into such an answer and passes it to the request's responder. Every answer passes
 * through add_cross_origin_headers. Outcome answers copy one of three header maps, each built on
 * first use.
 */
#include "bridge/scheme_response.hpp"

namespace velomarch::bridge {
namespace {
wire::RawBytes bytes_of(std::string_view text) { return wire::RawBytes(text.begin(), text.end()); }

// The headers are built inside a response so add_cross_origin_headers can be reused; only the map
// is kept.
wire::HeaderMap reply_headers(std::string_view content_type, std::string_view verdict) {
  shell::SchemeResponse r;
  r.headers.emplace("Content-Type", content_type);
  r.headers.emplace("Shell-Response", verdict);
  add_cross_origin_headers(r);
  return std::move(r.headers);
}

// Every outcome answer carries one of three header sets; copying a finished map is cheaper than
// building one per call.
shell::SchemeResponse reply(const wire::HeaderMap& headers, wire::RawBytes body) {
  return {200, headers, std::move(body)};
}

class SchemeReplySink final : public wire::ReplySink {
 public:
  explicit SchemeReplySink(shell::SchemeResponder responder) : responder_(std::move(responder)) {}
  // The outcome is converted on whichever thread delivers it and handed straight to the responder.
  void deliver(wire::CallOutcome outcome) override { responder_(outcome_response(std::move(outcome))); }

 private:
  shell::SchemeResponder responder_;
};
}  // namespace

void add_cross_origin_headers(shell::SchemeResponse& response) {
  // emplace leaves an existing entry untouched, so an existing value is overwritten by hand.
  // Calling this twice still leaves one entry per name.
  for (auto [name, value] : {std::pair<std::string_view, std::string_view>{"access-control-allow-origin", "*"},
                             {"access-control-expose-headers", "Shell-Response"}}) {
    auto [it, added] = response.headers.emplace(name, value);
    if (!added) it->second = std::string(value);
  }
}

// The preflight allows any request header, so the page may send the Shell-* headers that
// parse_scheme_request reads.
shell::SchemeResponse preflight_response() {
  shell::SchemeResponse r;
  r.headers.emplace("access-control-allow-headers", "*");
  add_cross_origin_headers(r);
  return r;
}

shell::SchemeResponse text_response(int status, std::string_view text) {
  shell::SchemeResponse r;
  r.status = status;
  r.headers.emplace("Content-Type", "text/plain");
  r.body = bytes_of(text);
  add_cross_origin_headers(r);
  return r;
}

shell::SchemeResponse outcome_response(wire::CallOutcome outcome) {
  struct Visitor {
    shell::SchemeResponse operator()(wire::CallOutcome::JsonSuccess& s) {
      // Function-local statics are initialised once, thread-safely under C++ rules, on the first
      // outcome of each kind.
      static const wire::HeaderMap headers = reply_headers("application/json", "ok");
      return reply(headers, bytes_of(s.json_text));
    }
    shell::SchemeResponse operator()(wire::CallOutcome::BytesSuccess& s) {
      static const wire::HeaderMap headers = reply_headers("application/octet-stream", "ok");
      return reply(headers, std::move(s.bytes));
    }
    shell::SchemeResponse operator()(wire::CallOutcome::Failure& f) {
      static const wire::HeaderMap headers = reply_headers("application/json", "error");
      // A failure still answers 200; the page tells it apart by Shell-Response being "error".
      return reply(headers, bytes_of(json::serialize(f.value)));
    }
  };
  // The handlers take each alternative by non-const reference so the bytes can be moved out of the
  // outcome.
  return std::visit(Visitor{}, outcome.value);
}

wire::ReplyRoute scheme_reply_route(shell::SchemeResponder responder) {
  return wire::ReplyRoute(std::make_unique<SchemeReplySink>(std::move(responder)));
}

}  // namespace velomarch::bridge
