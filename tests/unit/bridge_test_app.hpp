/*
 * Builds the application the way start-up does and attaches one fake webview, then offers helpers
 * to drive the ipc bridge from tests. The constructor assembles the application, prepares the
 * webview through prepare_webview and keeps the bridge pointer. ipc_request and call drive the
 * custom-scheme path, and message builds a posted-message text. Both stamp the application's
 * invoke key and callback ids 1 and 2, and body_text and header_of read the responses.
 */
#pragma once
// The real application as start-up builds it (compiled-in context, permission table, greet handler),
// with one fake webview "main" in window "main", for driving the bridge end to end.
#include <memory>
#include <string>

#include "bridge/app_command_handler.hpp"
#include "bridge/bridge.hpp"
#include "bridge/webview_setup.hpp"
#include "bridge_fakes.hpp"
#include "config/application_context.hpp"
#include "host/app_commands.hpp"
#include "modules/build_application.hpp"

namespace velomarch::testing {

inline constexpr std::string_view kServiceOrigin = "https://app.velomarch.com";

struct TestApp {
  // With `handler` null, the application's own commands (greet) answer; `path_platform` gives the
  // path module its folders.
  explicit TestApp(shell::CommandHandler handler = nullptr,
                   std::shared_ptr<const modules::PathPlatform> path_platform = nullptr) {
    shell::ApplicationBuilder builder;
    // A null handler falls back to the application's own command set through app_command_handler.
    builder.set_command_handler(handler ? std::move(handler) : bridge::app_command_handler(run_app_command));
    auto built = modules::build_application(std::move(builder), build_application_context(PageAssetTable{}), loop,
                                            {.worker_threads = 2, .path_platform = std::move(path_platform)});
    // A failed build throws with the builder's message, since a constructor has no way to return
    // an error.
    if (!built) throw std::runtime_error(built.error());
    app = std::move(built).value();
    webview = std::make_shared<FakeWebview>("main", "main");
    bridge::prepare_webview(*app, app->services(), webview);
    bridge = app->services().bridge;
  }

  const std::string& key() const { return app->invoke_key(); }

  shell::SchemeRequest ipc_request(std::string path, std::string body = "{}",
                                   std::string content_type = "application/json") const {
    shell::SchemeRequest r{"POST", "http://ipc.localhost/" + path, {}, wire::RawBytes(body.begin(), body.end())};
    // An empty content_type leaves the header out entirely, for requests that should carry none.
    if (!content_type.empty()) r.headers.emplace("Content-Type", content_type);
    r.headers.emplace("Shell-Invoke-Key", key());
    r.headers.emplace("Origin", std::string(kServiceOrigin));
    // Callback 1 and error 2 match the ids that message uses, so both transports answer on the
    // same pair.
    r.headers.emplace("Shell-Callback", "1");
    r.headers.emplace("Shell-Error", "2");
    return r;
  }

  // The one answer of a synchronous custom-scheme call.
  shell::SchemeResponse call(shell::SchemeRequest request) {
    auto answers = webview->request("ipc", std::move(request));
    // Any count other than one, including none, throws with that count in the text.
    if (answers->size() != 1) throw std::runtime_error("expected one answer, got " + std::to_string(answers->size()));
    return answers->front();
  }

  std::string message(std::string_view cmd, const json::value& payload, json::object options = {},
                      std::string_view key_override = {}) const {
    json::object m;
    m["cmd"] = cmd;
    m["callback"] = 1;
    m["error"] = 2;
    m["options"] = std::move(options);
    m["payload"] = payload;
    // An empty key_override means the real key, so a blank key cannot be sent through this
    // parameter.
    m["__SHELL_INVOKE_KEY__"] = key_override.empty() ? std::string_view(key()) : key_override;
    return json::serialize(m);
  }

  // Declared first, so it is constructed before, and destroyed after, the application built on it.
  FakeLoop loop;
  std::unique_ptr<modules::BuiltApplication> app;
  std::shared_ptr<FakeWebview> webview;
  std::shared_ptr<bridge::Bridge> bridge;
};

inline std::string body_text(const shell::SchemeResponse& r) { return std::string(r.body.begin(), r.body.end()); }
inline std::string header_of(const shell::SchemeResponse& r, std::string_view name) {
  auto it = r.headers.find(name);
  // A missing header reads as "<absent>", which keeps it apart from a header that is present but
  // empty.
  return it == r.headers.end() ? std::string("<absent>") : it->second;
}

}  // namespace velomarch::testing
