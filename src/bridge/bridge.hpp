#pragma once
// The page bridge's native side for one application: receives calls from both transports, drops
// those with a wrong invoke key, runs the permission check and routes the rest to an extension or
// to the application's handler, each with a reply route back to the page.
#include <memory>
#include <string>
#include <string_view>

#include "access/permission_check.hpp"
#include "bridge/channel.hpp"
#include "bridge/channel_data_queue.hpp"
#include "bridge/event_bus.hpp"
#include "core/thread_affinity.hpp"
#include "shell/application.hpp"
#include "shell/webview.hpp"
#include "wire/page_call.hpp"
#include "wire/reply_route.hpp"

namespace velomarch::bridge {

class Bridge {
 public:
  Bridge(shell::Application& app, std::shared_ptr<const access::PermissionAuthority> authority,
         access::OriginRules rules, std::shared_ptr<ChannelDataQueue> queue, std::shared_ptr<EventBus> events);

  // A request to the ipc scheme from the webview labelled `webview_label`.
  VELOMARCH_LOOP_THREAD void handle_scheme_request(std::string_view webview_label, shell::SchemeRequest&& request,
                                                   shell::SchemeResponder respond);
  // A text posted by the page through the message transport.
  VELOMARCH_LOOP_THREAD void handle_message(std::string_view webview_label, std::string_view message,
                                            const Url& sender);
  // A request to the app-content scheme.
  VELOMARCH_LOOP_THREAD void serve_app_content(const shell::SchemeRequest& request, shell::SchemeResponder respond);

  // Invoke key, permission check, routing. Every call that passes the key test is answered once
  // through `route`; one that fails it is not answered at all.
  VELOMARCH_LOOP_THREAD void dispatch(wire::PageCall&& call, const std::shared_ptr<shell::Webview>& webview,
                                      wire::ReplyRoute route);

  // A message-form channel into `webview`, for commands that take a "__CHANNEL__:<id>" argument.
  VELOMARCH_ANY_THREAD std::shared_ptr<Channel> open_channel(wire::CallbackId id,
                                                             std::weak_ptr<shell::Webview> webview);

  const access::OriginRules& origin_rules() const { return rules_; }
  ChannelDataQueue& channel_data() { return *queue_; }

 private:
  // A refused call that answers the user's pending close request of its own window closes it.
  VELOMARCH_LOOP_THREAD bool answer_close_request(const wire::PageCall& call, const std::string& window_label);

  shell::Application& app_;
  std::shared_ptr<const access::PermissionAuthority> authority_;
  access::OriginRules rules_;
  std::shared_ptr<ChannelDataQueue> queue_;
  std::shared_ptr<EventBus> events_;
};

}  // namespace velomarch::bridge
