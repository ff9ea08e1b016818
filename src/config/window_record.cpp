#include "config/window_record.hpp"

#include <stdexcept>

namespace velomarch {

PageAddress PageAddress::from_text(std::string_view text) {
  PageAddress a{Kind::AppPath, std::string(text)};
  if (auto url = Url::parse(text)) {
    const std::string scheme = url->scheme();
    a.kind = (scheme == "http" || scheme == "https") ? Kind::External : Kind::OtherScheme;
  }
  return a;
}

WindowRecord main_window_record() {
  WindowRecord w;
  w.title = "VELOMARCH APP";
  w.width = 1024;
  w.height = 768;
  w.user_agent = "VeloMarch-App";
  return w;
}

Url resolve_page_address(const PageAddress& address, bool use_https_scheme, const std::optional<Url>& frontend) {
  if (address.kind != PageAddress::Kind::AppPath) {
    if (auto url = Url::parse(address.text)) return *url;
  }
  const Url base = frontend ? *frontend : *Url::parse(use_https_scheme ? kAppContentHttps : kAppContentHttp);
  if (address.text == "index.html") return base;
  if (auto resolved = base.resolve(address.text)) return *resolved;
  throw std::invalid_argument("invalid app path: " + address.text);
}

}  // namespace velomarch
