#pragma once
// Page listeners for application events: per webview, event name and channel. An event is
// delivered as one message on each listening channel; removing a listener drops its channel, which
// tells the page that nothing more follows.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "bridge/channel.hpp"
#include "core/json.hpp"
#include "core/thread_affinity.hpp"

namespace velomarch::modules {

class AppListeners {
 public:
  // A second registration of the same channel for the same event replaces the first.
  VELOMARCH_ANY_THREAD void add(std::string webview_label, std::string event, std::shared_ptr<bridge::Channel> channel);
  // Returns whether there was such a listener.
  VELOMARCH_ANY_THREAD bool remove(std::string_view webview_label, std::string_view event, wire::CallbackId channel_id);
  // Sends `payload` to every channel listening for `event`, in every webview; returns how many.
  VELOMARCH_ANY_THREAD std::size_t deliver(std::string_view event, const json::value& payload);
  VELOMARCH_ANY_THREAD std::size_t size() const;

 private:
  using Key = std::tuple<std::string, std::string, wire::CallbackId>;  // event, webview label, channel id
  mutable std::mutex mutex_;
  std::map<Key, std::shared_ptr<bridge::Channel>, std::less<>> channels_;
};

}  // namespace velomarch::modules
