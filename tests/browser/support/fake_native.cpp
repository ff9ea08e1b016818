#include "support/fake_native.hpp"

#include "core/text.hpp"

namespace velomarch::browser_test {
namespace {

std::string request_text(const wire::RawBytes& bytes) { return std::string(bytes.begin(), bytes.end()); }
wire::RawBytes bytes(std::string_view text) { return wire::RawBytes(text.begin(), text.end()); }

std::string header(const wire::HeaderMap& headers, const std::string& name) {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

wire::CallbackId id_of(const std::string& text) { return text.empty() ? 0 : wire::CallbackId(std::stoul(text)); }

}  // namespace

void FakeNative::attach(chromium::ChromiumPage& page) {
  page.intercept("http://ipc.localhost/*",
                 [this, &page](chromium::InterceptedRequest request, chromium::InterceptResponder responder) {
                   on_request(page, std::move(request), std::move(responder));
                 });
  page.on_message([this, &page](std::string text, std::string sender) { on_message(page, text, sender); });
}

std::size_t FakeNative::count(std::string_view transport) const {
  std::size_t n = 0;
  for (const auto& c : calls) n += c.transport == transport;
  return n;
}

const SeenCall* FakeNative::last(std::string_view cmd) const {
  for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
    if (it->cmd == cmd) return &*it;
  }
  return nullptr;
}

void FakeNative::on_request(chromium::ChromiumPage&, chromium::InterceptedRequest request,
                            chromium::InterceptResponder responder) {
  chromium::InterceptedResponse response;
  response.headers = {{"access-control-allow-origin", "*"}, {"access-control-expose-headers", "Shell-Response"}};
  if (request.method == "OPTIONS") {
    ++preflights;
    response.headers.emplace("access-control-allow-headers", "*");
    responder.respond(std::move(response));
    return;
  }
  if (block_scheme) {
    responder.fail();
    return;
  }
  SeenCall call;
  call.transport = "scheme";
  call.cmd = request.url.substr(std::string_view("http://ipc.localhost/").size());
  call.invoke_key = header(request.headers, "Shell-Invoke-Key");
  call.callback = id_of(header(request.headers, "Shell-Callback"));
  call.error = id_of(header(request.headers, "Shell-Error"));
  call.content_type = header(request.headers, "Content-Type");
  call.url = header(request.headers, "Origin");
  call.headers = request.headers;
  call.body = request.body;
  if (call.content_type == "application/json") {
    boost::system::error_code ec;
    call.payload = request.body.empty() ? json::value(json::object{}) : json::parse(request_text(request.body), ec);
  }
  calls.push_back(call);
  if (call.invoke_key != invoke_key_) return;  // dropped: no reply of any kind
  if (fixed_response) {
    auto fixed = *fixed_response;
    fixed.headers.insert(response.headers.begin(), response.headers.end());
    responder.respond(std::move(fixed));
    return;
  }
  const auto outcome = answer(call);
  if (!outcome) return;
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, wire::CallOutcome::JsonSuccess>) {
          response.headers["Content-Type"] = "application/json";
          response.headers["Shell-Response"] = "ok";
          response.body = bytes(garble_scheme_replies ? "{not json" : v.json_text);
        } else if constexpr (std::is_same_v<V, wire::CallOutcome::BytesSuccess>) {
          response.headers["Content-Type"] = "application/octet-stream";
          response.headers["Shell-Response"] = "ok";
          response.body = v.bytes;
        } else {
          response.headers["Content-Type"] = "application/json";
          response.headers["Shell-Response"] = "error";
          response.body = bytes(json::serialize(v.value));
        }
      },
      outcome->value);
  responder.respond(std::move(response));
}

void FakeNative::on_message(chromium::ChromiumPage& page, const std::string& message, const std::string& sender) {
  boost::system::error_code ec;
  const json::value parsed = json::parse(message, ec);
  if (ec || !parsed.is_object()) {
    page.evaluate("console.error(" + json_quote(ec ? ec.message() : "not an object") + ")");
    return;
  }
  const auto& o = parsed.as_object();
  SeenCall call;
  call.transport = "message";
  call.cmd = o.at("cmd").as_string().c_str();
  call.callback = o.at("callback").to_number<wire::CallbackId>();
  call.error = o.at("error").to_number<wire::CallbackId>();
  call.invoke_key = o.at("__SHELL_INVOKE_KEY__").as_string().c_str();
  call.payload = o.at("payload");
  call.options = o.at("options");
  call.url = sender;
  if (const auto* h = call.options.as_object().if_contains("headers"); h && h->is_object()) {
    for (const auto& [name, value] : h->as_object()) call.headers[std::string(name)] = value.as_string().c_str();
  }
  calls.push_back(call);
  if (call.invoke_key != invoke_key_) return;
  const auto outcome = answer(call);
  if (!outcome) return;
  std::string script;
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, wire::CallOutcome::JsonSuccess>) {
          script = "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(call.callback) + ", " + v.json_text + ")";
        } else if constexpr (std::is_same_v<V, wire::CallOutcome::BytesSuccess>) {
          json::array numbers(v.bytes.begin(), v.bytes.end());
          script = "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(call.callback) + ", " +
                   json::serialize(numbers) + ")";
        } else {
          script = "window.__SHELL_INTERNALS__.runCallback(" + std::to_string(call.error) + ", " +
                   json::serialize(v.value) + ")";
        }
      },
      outcome->value);
  page.evaluate(script);
}

}  // namespace velomarch::browser_test
