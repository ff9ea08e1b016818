#include "platform/windows/webview2/browser_arguments.hpp"

namespace velomarch::webview2 {

namespace {

std::string proxy_switch(const Url& proxy) {
  const std::string scheme = proxy.scheme();
  if (scheme != "http" && scheme != "socks5") return {};
  const Origin origin = proxy.origin();
  if (origin.host.empty() || !origin.port) return {};
  return " --proxy-server=" + scheme + "://" + origin.host + ":" + std::to_string(*origin.port);
}

}  // namespace

std::string browser_arguments(const WindowRecord& window, bool media_autoplay_allowed) {
  if (window.additional_browser_args) return *window.additional_browser_args;
  std::string arguments(kDisabledFeaturesSwitch);
  if (media_autoplay_allowed) arguments += " " + std::string(kAutoplaySwitch);
  if (window.proxy_url) arguments += proxy_switch(*window.proxy_url);
  return arguments;
}

}  // namespace velomarch::webview2
