#include "access/page_origin.hpp"
#include "access/permission_check.hpp"

namespace velomarch::access {
namespace {

constexpr std::string_view kShellHost = "shell.localhost";
constexpr std::string_view kLocalhostSuffix = ".localhost";

bool is_web_scheme(std::string_view scheme) { return scheme == "http" || scheme == "https"; }

// The shell's own address takes the page's scheme when that is https, else http.
OriginView shell_protocol_origin(std::string_view page_scheme) {
  const std::string_view scheme = page_scheme == "https" ? "https" : "http";
  return OriginView{scheme, kShellHost, default_port(scheme)};
}

OriginView view_of(const Origin& o) { return {o.scheme, o.host, o.port}; }

bool is_custom_protocol_host(std::string_view host, const std::vector<std::string>& protocols) {
  if (!host.ends_with(kLocalhostSuffix)) return false;
  host.remove_suffix(kLocalhostSuffix.size());
  for (const auto& p : protocols)
    if (host == p) return true;
  return false;
}

}  // namespace

OriginRules::OriginRules(std::optional<Url> frontend_url, std::vector<std::string> protocols)
    : frontend(std::move(frontend_url)),
      custom_protocols(std::move(protocols)),
      frontend_origin(frontend ? std::optional<Origin>(page_origin(*frontend)) : std::nullopt) {}

CallOrigin::Kind classify_origin_kind(const Url& page_url, const OriginRules& rules) {
  // Calls mostly come from the frontend itself, and the same text has the same origin.
  if (rules.frontend && page_url == *rules.frontend) return CallOrigin::Kind::Local;
  // A view, so the common case copies no text; the storage is filled only for unusual URLs.
  Origin page_storage;
  const OriginView page = page_origin(page_url, page_storage);
  const bool web = is_web_scheme(page.scheme);
  const OriginView expected =
      rules.frontend_origin ? view_of(*rules.frontend_origin) : shell_protocol_origin(page.scheme);
  // The webview serves these hosts only on the scheme's default port; any other port of them is a
  // listener on this machine that anyone can run, so it is not the shell's own content.
  const bool default_port_web = web && page.port == default_port(page.scheme);
  const bool local = (default_port_web && page.host == kShellHost) || page == expected ||
                     (default_port_web && is_custom_protocol_host(page.host, rules.custom_protocols));
  return local ? CallOrigin::Kind::Local : CallOrigin::Kind::Remote;
}

CallOrigin classify_origin(const Url& page_url, const OriginRules& rules) {
  return {classify_origin_kind(page_url, rules), page_url};
}

}  // namespace velomarch::access
