/*
 * The "app" extension as a command extension. Each constant is a command that computes and replies
 * with its value on every call. Two further commands add and remove page listeners in the shared
 * AppListeners. The constants that read the application go through app_, which set_up fills, so
 * they answer only after set-up.
 */
#include "modules/app_module.hpp"

#include "bridge/channel.hpp"
#include "modules/app_listeners.hpp"
#include "modules/module_command.hpp"
#include "modules/packaging_marker.hpp"
#include "shell/application.hpp"

namespace velomarch::modules {
namespace {

class AppModule final : public shell::CommandExtension {
 public:
  AppModule(std::shared_ptr<AppListeners> listeners, std::shared_ptr<bridge::ChannelDataQueue> queue)
      : CommandExtension("app"), listeners_(std::move(listeners)), queue_(std::move(queue)) {
    // These lambdas capture this and read app_ only when called, because app_ is still null while
    // the constructor runs.
    constant("version", [this] { return json::value(json::string(app_->context().package.version.to_string())); });
    constant("name", [this] { return json::value(json::string(app_->context().package.name)); });
    constant("identifier", [this] { return json::value(json::string(app_->context().config.identifier)); });
    constant("shell_version", [] { return json::value(json::string(kShellVersion)); });
    constant("bundle_type", [] {
      auto type = bundle_type_of(packaging_marker());
      // Replies null when the packaging marker gives no bundle type.
      return type ? json::value(json::string(*type)) : json::value(nullptr);
    });
    constant("supports_multiple_windows", [] { return json::value(true); });
    add_command("register_listener", [this](shell::Invocation&& call) { register_listener(call); });
    add_command("remove_listener", [this](shell::Invocation&& call) { remove_listener(call); });
  }

 protected:
  Status set_up(shell::Application& app, const json::value&) override {
    app_ = &app;
    return {};
  }

 private:
  template <class Answer>
  void constant(std::string name, Answer answer) {
    // answer is copied into the command and called again on each invocation, so nothing is cached
    // between calls.
    add_command(std::move(name), [answer](shell::Invocation&& call) { reply_value(call, answer()); });
  }

  void register_listener(shell::Invocation& call) {
    auto event = arg<std::string>(call, "event");
    if (failed(call, event)) return;
    // Read through bridge::ChannelArg into the callback id that the new channel will send to.
    auto handler = arg<wire::CallbackId>(call, "handler", bridge::ChannelArg{});
    if (failed(call, handler)) return;
    // The channel is tied to the calling webview, its document and the bridge's queue. A second
    // registration with the same id and event replaces the earlier channel.
    listeners_->add(call.webview_label, std::move(*event),
                    std::make_shared<bridge::Channel>(*handler, call.webview, queue_, call.document));
    reply_null(call);
  }

  void remove_listener(shell::Invocation& call) {
    auto event = arg<std::string>(call, "event");
    if (failed(call, event)) return;
    auto channel_id = arg<wire::CallbackId>(call, "channelId");
    if (failed(call, channel_id)) return;
    // Removing a listener that is not there is no error: the page's unregister may run twice.
    listeners_->remove(call.webview_label, *event, *channel_id);
    reply_null(call);
  }

  // Set by set_up; null until then.
  shell::Application* app_ = nullptr;
  std::shared_ptr<AppListeners> listeners_;
  std::shared_ptr<bridge::ChannelDataQueue> queue_;
};

}  // namespace

std::unique_ptr<shell::Extension> make_app_module(std::shared_ptr<AppListeners> listeners,
                                                  std::shared_ptr<bridge::ChannelDataQueue> queue) {
  return std::make_unique<AppModule>(std::move(listeners), std::move(queue));
}

}  // namespace velomarch::modules
