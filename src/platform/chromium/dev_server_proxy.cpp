#include "platform/chromium/dev_server_proxy.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "core/ascii.hpp"
#include "core/json.hpp"

namespace velomarch::chromium {
namespace {

// A generous bound: a dev server's bundles are big, but not this big.
constexpr std::size_t kMostResponseBytes = 256u << 20;
constexpr int kConnectMilliseconds = 5000;
constexpr int kReplySeconds = 60;

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool header_safe(std::string_view text) {
  return text.find_first_of("\r\n") == std::string_view::npos && !text.empty();
}

// An HTTP method is a token: letters and a few marks, never a blank that would split the line.
bool method_token(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  for (char c : text) {
    if (!(ascii::is_alnum(c) || c == '-' || c == '_')) return false;
  }
  return true;
}

// Connected to the first address that answers, or the reason none did.
std::variant<int, std::string> connect_to(const Origin& server) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string host = server.host;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const std::string port = std::to_string(server.port.value_or(80));
  if (const int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    return std::string("cannot resolve ") + host + ": " + gai_strerror(rc);
  }
  std::string failure = "no address";
  for (addrinfo* a = found; a; a = a->ai_next) {
    const int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int rc = connect(fd, a->ai_addr, a->ai_addrlen);
    if (rc != 0 && errno == EINPROGRESS) {
      pollfd p{fd, POLLOUT, 0};
      rc = poll(&p, 1, kConnectMilliseconds);
      if (rc == 0) {
        errno = ETIMEDOUT;
        rc = -1;
      } else if (rc > 0) {
        int error = 0;
        socklen_t size = sizeof error;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        errno = error;
        rc = error == 0 ? 0 : -1;
      }
    }
    if (rc == 0) {
      freeaddrinfo(found);
      return fd;
    }
    failure = ascii::to_lower(std::strerror(errno));
    close(fd);
  }
  freeaddrinfo(found);
  return failure;
}

bool send_all(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Chunked transfer coding taken off; nothing when it is malformed.
std::optional<std::string> unchunk(std::string_view body) {
  std::string out;
  while (true) {
    const std::size_t line_end = body.find("\r\n");
    if (line_end == std::string_view::npos) return std::nullopt;
    std::size_t size = 0;
    const auto [end, ec] = std::from_chars(body.data(), body.data() + line_end, size, 16);
    if (ec != std::errc() || end == body.data()) return std::nullopt;
    body.remove_prefix(line_end + 2);
    if (size == 0) return out;
    if (body.size() < size + 2) return std::nullopt;
    out.append(body.substr(0, size));
    body.remove_prefix(size + 2);
  }
}

std::string escape_html(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string origin_text(const Origin& origin) {
  std::string text = origin.scheme + "://" + origin.host;
  if (origin.port && origin.port != default_port(origin.scheme)) text += ':' + std::to_string(*origin.port);
  return text;
}

std::variant<Origin, std::string> parse_dev_server_url(const std::string& text) {
  const auto url = Url::parse(text);
  if (!url || url->scheme() != "http" || url->host().empty()) {
    return "--dev-url needs the dev server's http address, like http://localhost:5173, not " + text;
  }
  const std::string path = url->path();
  if (!path.empty() && path != "/") {
    return "--dev-url takes the dev server's address without a path (" + text + "): the page keeps the service's paths";
  }
  return url->origin();
}

std::variant<InterceptedResponse, std::string> fetch_over_http(const Origin& server, const std::string& target,
                                                               const InterceptedRequest& request) {
  auto connected = connect_to(server);
  if (auto* failure = std::get_if<std::string>(&connected)) return *failure;
  Socket socket(std::get<int>(connected));
  // Blocking from here on, each read and write bounded.
  fcntl(socket.fd(), F_SETFL, fcntl(socket.fd(), F_GETFL) & ~O_NONBLOCK);
  timeval limit{kReplySeconds, 0};
  setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);

  if (!method_token(request.method)) return std::string("not an HTTP method: ") + request.method.substr(0, 32);
  std::string head = request.method + ' ' + target + " HTTP/1.1\r\nHost: " + server.host;
  if (server.port) head += ':' + std::to_string(*server.port);
  head += "\r\nConnection: close\r\nAccept-Encoding: identity\r\n";
  for (const auto& [name, value] : request.headers) {
    const std::string key = ascii::to_lower(name);
    // The exchange's own framing, and validators whose 304 the browser could not use here.
    if (key == "host" || key == "connection" || key == "accept-encoding" || key == "content-length" ||
        key == "transfer-encoding" || key == "if-none-match" || key == "if-modified-since" || key == "keep-alive")
      continue;
    if (!header_safe(name) || value.find_first_of("\r\n") != std::string::npos) continue;
    head += name + ": " + value + "\r\n";
  }
  if (!request.body.empty() || request.method == "POST" || request.method == "PUT" || request.method == "PATCH")
    head += "Content-Length: " + std::to_string(request.body.size()) + "\r\n";
  head += "\r\n";
  if (!send_all(socket.fd(), head) ||
      !send_all(socket.fd(), std::string_view(reinterpret_cast<const char*>(request.body.data()), request.body.size())))
    return std::string("the request could not be sent");

  std::string reply;
  char buffer[65536];
  while (true) {
    pollfd in{socket.fd(), POLLIN, 0};
    const int rc = poll(&in, 1, kReplySeconds * 1000);
    if (rc < 0 && errno == EINTR) continue;
    if (rc == 0) return std::string("no reply within ") + std::to_string(kReplySeconds) + " seconds";
    const ssize_t n = recv(socket.fd(), buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return ascii::to_lower(std::strerror(errno));
    if (n == 0) break;
    reply.append(buffer, static_cast<std::size_t>(n));
    if (reply.size() > kMostResponseBytes) return std::string("the reply is larger than 256 MiB");
  }
  if (reply.empty()) return std::string("the connection closed without a reply");

  const std::size_t head_end = reply.find("\r\n\r\n");
  if (head_end == std::string::npos || reply.compare(0, 5, "HTTP/") != 0) return std::string("not an HTTP reply");
  InterceptedResponse response;
  std::string_view lines(reply.data(), head_end);
  const std::size_t status_end = lines.find("\r\n");
  const std::string_view status_line = lines.substr(0, status_end);
  const std::size_t space = status_line.find(' ');
  if (space == std::string_view::npos ||
      std::from_chars(status_line.data() + space + 1, status_line.data() + status_line.size(), response.status).ec !=
          std::errc() ||
      response.status < 100 || response.status > 599)
    return std::string("not an HTTP reply");
  bool chunked = false;
  std::optional<std::size_t> length;
  std::size_t at = status_end == std::string_view::npos ? lines.size() : status_end + 2;
  while (at < lines.size()) {
    std::size_t end = lines.find("\r\n", at);
    if (end == std::string_view::npos) end = lines.size();
    const std::string_view line = lines.substr(at, end - at);
    at = end + 2;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) continue;
    std::string name(line.substr(0, colon));
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
    const std::string key = ascii::to_lower(name);
    if (key == "transfer-encoding") {
      chunked = ascii::to_lower(value).find("chunked") != std::string::npos;
      continue;
    }
    if (key == "content-length") {
      std::size_t n = 0;
      if (std::from_chars(value.data(), value.data() + value.size(), n).ec == std::errc()) length = n;
      continue;
    }
    if (key == "connection" || key == "keep-alive") continue;
    response.headers.emplace(std::move(name), std::string(value));
  }
  std::string_view body(reply);
  body.remove_prefix(head_end + 4);
  std::string content;
  if (chunked) {
    auto plain = unchunk(body);
    if (!plain) return std::string("a malformed chunked reply");
    content = std::move(*plain);
  } else {
    content = std::string(length ? body.substr(0, std::min(*length, body.size())) : body);
  }
  response.body.assign(content.begin(), content.end());
  return response;
}

std::string websocket_rewrite_script(const std::string& service_host, const Origin& server) {
  const std::string target = "ws://" + origin_text(server).substr(std::string("http://").size());
  return "(() => {\n"
         "  const serviceHost = " +
         json_quote(service_host) +
         ";\n"
         "  const devServer = " +
         json_quote(target) +
         ";\n"
         "  const Native = globalThis.WebSocket;\n"
         "  if (typeof Native !== 'function') return;\n"
         "  const aim = (url) => {\n"
         "    let parsed;\n"
         "    try { parsed = new URL(String(url), location.href); } catch { return url; }\n"
         "    if (parsed.hostname !== serviceHost || !/^(wss?|https?):$/.test(parsed.protocol)) return url;\n"
         "    return devServer + parsed.pathname + parsed.search;\n"
         "  };\n"
         "  const Aimed = new Proxy(Native, {\n"
         "    construct(target, args, newTarget) {\n"
         "      if (args.length > 0) args[0] = aim(args[0]);\n"
         "      return Reflect.construct(target, args, newTarget === Aimed ? target : newTarget);\n"
         "    },\n"
         "  });\n"
         "  Object.defineProperty(globalThis, 'WebSocket', { value: Aimed, writable: true, configurable: true });\n"
         "})();\n";
}

DevServerProxy::DevServerProxy(Origin server, std::string service_origin,
                               std::function<void(const std::string&)> notice)
    : server_(std::move(server)),
      server_text_(origin_text(server_)),
      service_origin_(std::move(service_origin)),
      notice_(std::move(notice)) {
  // A page's start asks for many files at once; a few exchanges run side by side.
  for (int i = 0; i < 4; ++i) workers_.emplace_back([this] { work(); });
}

DevServerProxy::~DevServerProxy() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void DevServerProxy::handle(InterceptedRequest request, InterceptResponder responder) {
  const std::string target =
      request.url.size() > service_origin_.size() ? request.url.substr(service_origin_.size()) : std::string("/");
  if (!request.from_service_worker) {
    responder.forward(server_text_ + target, request.resource_type == "Document");
    return;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back({std::move(request), std::move(responder)});
  }
  wake_.notify_one();
}

void DevServerProxy::work() {
  while (true) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    answer(job);
  }
}

void DevServerProxy::answer(const Job& job) {
  const std::string target =
      job.request.url.size() > service_origin_.size() ? job.request.url.substr(service_origin_.size()) : "/";
  auto fetched = fetch_over_http(server_, target, job.request);
  if (auto* response = std::get_if<InterceptedResponse>(&fetched)) {
    job.responder.respond(std::move(*response));
    return;
  }
  fail(job.responder, server_text_ + target, std::get<std::string>(fetched));
}

void DevServerProxy::handle_response(InterceptedRequest request, InterceptResponder responder) {
  if (request.response_error.empty()) {
    responder.continue_response();
    return;
  }
  // The browser's names for the usual reasons, in the words the host's own fetch uses.
  const std::string& reason = request.response_error;
  std::string why = reason == "ConnectionRefused" ? "connection refused"
                    : reason == "TimedOut"        ? "connection timed out"
                    : reason == "NameNotResolved" ? "cannot resolve " + server_.host
                                                  : "the browser's request failed (" + reason + ")";
  fail(responder, request.url, why);
}

void DevServerProxy::fail(const InterceptResponder& responder, const std::string& address, const std::string& why) {
  if (notice_) notice_("the dev server at " + server_text_ + " did not answer " + address + ": " + why);
  InterceptedResponse failure;
  failure.status = 502;
  failure.headers.emplace("Content-Type", "text/html; charset=utf-8");
  failure.headers.emplace("Cache-Control", "no-store");
  const std::string page =
      "<!doctype html><meta charset=\"utf-8\"><title>Dev server not answering</title>\n"
      "<h1>The dev server is not answering</h1>\n"
      "<p>velomarch-devhost asked the dev server at <code>" +
      escape_html(server_text_) + "</code> for <code>" + escape_html(address) + "</code>: " + escape_html(why) +
      ".</p>\n<p>Start the dev server (for example <code>npm run dev</code>), then reload "
      "this page.</p>\n";
  failure.body.assign(page.begin(), page.end());
  responder.respond(std::move(failure));
}

}  // namespace velomarch::chromium
