#include "modules/webview_module.hpp"

#include <functional>

#include "modules/geometry_json.hpp"
#include "modules/module_command.hpp"
#include "shell/application.hpp"
#include "shell/thread_affinity.hpp"

namespace velomarch::modules {
namespace {

class WebviewModule final : public shell::CommandExtension {
 public:
  using Query = std::function<json::value(const shell::Webview&)>;

  WebviewModule() : CommandExtension("webview") {
    add_command("get_all_webviews", [this](shell::Invocation&& call) { all_webviews(call); });
    query("webview_position", [](const shell::Webview& w) { return to_json(w.bounds().position); });
    query("webview_size", [](const shell::Webview& w) { return to_json(w.bounds().size); });
    // Developer tools are off in this build: there is nothing to open.
    query("internal_toggle_devtools", [](const shell::Webview&) { return json::value(nullptr); });
  }

 // Windows and webviews belong to the loop thread.
  bool handle(shell::Invocation&& call) override {
    VELOMARCH_ASSERT_LOOP_THREAD(app_->loop());
    return CommandExtension::handle(std::move(call));
  }

 protected:
  shell::Status set_up(shell::Application& app, const json::value&) override {
    app_ = &app;
    return {};
  }

 private:
  void query(std::string name, Query answer) {
    add_command(std::move(name), [this, answer = std::move(answer)](shell::Invocation&& call) {
      auto label = arg<std::optional<std::string>>(call, "label");
      if (failed(call, label)) return;
      auto webview = app_->webviews().find(label->value_or(call.webview_label));
      if (!webview) return std::move(call.reply).fail("webview not found");
      reply_value(call, answer(*webview));
    });
  }

  void all_webviews(shell::Invocation& call) {
    json::array list;
    for (const auto& webview : app_->webviews().all())
      list.push_back(json::object{{"label", webview->label()}, {"windowLabel", webview->window_label()}});
    reply_value(call, list);
  }

  shell::Application* app_ = nullptr;
};

}  // namespace

std::unique_ptr<shell::Extension> make_webview_module() { return std::make_unique<WebviewModule>(); }

}  // namespace velomarch::modules
