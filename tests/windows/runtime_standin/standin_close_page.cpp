#include "runtime_standin/standin_close_page.hpp"

#include <cstdlib>
#include <string_view>

#include "runtime_standin/standin_log.hpp"

namespace velomarch::standin {
namespace {
std::wstring message(std::wstring_view cmd, int callback, std::wstring_view payload, const std::wstring& key) {
  return L"{\"cmd\":\"" + std::wstring(cmd) + L"\",\"callback\":" + std::to_wstring(callback) + L",\"error\":" +
         std::to_wstring(callback + 1) + L",\"payload\":" + std::wstring(payload) +
         L",\"options\":{\"customProtocolIpcBlocked\":true},\"__SHELL_INVOKE_KEY__\":\"" + key + L"\"}";
}
}  // namespace

std::optional<ClosePage> ClosePage::from_environment() {
  const char* scene = std::getenv("VELOMARCH_STANDIN_CLOSE");
  if (!scene) return std::nullopt;
  const std::string_view name(scene);
  if (name == "answer") return ClosePage(false);
  if (name == "prevent-once") return ClosePage(true);
  return std::nullopt;
}

std::wstring ClosePage::listen_message(const std::wstring& key) const {
  record("Page: posted message listen shell://close-requested");
  return message(L"plugin:event|listen", 3001,
                 LR"({"event":"shell://close-requested","target":{"kind":"Window","label":"main"},"handler":3003})",
                 key);
}

std::optional<std::wstring> ClosePage::on_script(const std::wstring& script, const std::wstring& key) {
  // The event's delivery script names it between single quotes.
  if (script.find(L"event: 'shell://close-requested'") == std::wstring::npos) return std::nullopt;
  ++requests_;
  if (prevent_once_ && requests_ == 1) {
    record("Page: prevented the close request");
    return std::nullopt;
  }
  record("Page: posted message destroy main");
  return message(L"plugin:window|destroy", 4001, LR"({"label":"main"})", key);
}

}  // namespace velomarch::standin
