/*
 * Builds the "webview" extension, which answers the page's questions from the application's
 * webview list. get_all_webviews lists every webview with its window's label, and each other
 * command is made by query from a function that turns one webview into a JSON reply.
 */
#include "modules/webview_module.hpp"

#include <functional>

#include "modules/geometry_json.hpp"
#include "modules/loop_module.hpp"

namespace velomarch::modules {
namespace {

class WebviewModule final : public LoopModule {
 public:
  using Query = std::function<json::value(const shell::Webview&)>;

  WebviewModule() : LoopModule("webview") {
    add_command("get_all_webviews", [this](shell::Invocation&& call) { all_webviews(call); });
    query("webview_position", [](const shell::Webview& w) { return to_json(w.bounds().position); });
    query("webview_size", [](const shell::Webview& w) { return to_json(w.bounds().size); });
    // Developer tools are off in this build: there is nothing to open.
    query("internal_toggle_devtools", [](const shell::Webview&) { return json::value(nullptr); });
  }

 private:
  // Wraps an answer function into a command that replies only when labelled returns a webview,
  // falling back to the calling webview's label; otherwise nothing is replied here.
  void query(std::string name, Query answer) {
    add_command(std::move(name), [this, answer = std::move(answer)](shell::Invocation&& call) {
      if (auto webview = labelled(call, app_->webviews(), call.webview_label, "webview not found"))
        reply_value(call, answer(*webview));
    });
  }

  void all_webviews(shell::Invocation& call) {
    json::array list;
    for (const auto& webview : app_->webviews().all())
      list.push_back(json::object{{"label", webview->label()}, {"windowLabel", webview->window_label()}});
    reply_value(call, list);
  }
};

}  // namespace

std::unique_ptr<shell::Extension> make_webview_module() { return std::make_unique<WebviewModule>(); }

}  // namespace velomarch::modules
