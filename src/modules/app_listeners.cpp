/*
 * Keeps every listener channel in one map under a mutex, keyed by event name first, so all
 * listeners of one event sit next to each other. add and remove swap channels in or out under the
 * lock. deliver copies the matching channels out under the lock and sends to them after the lock
 * is released.
 */
#include "modules/app_listeners.hpp"

#include <vector>

namespace velomarch::modules {

void AppListeners::add(std::string webview_label, std::string event, std::shared_ptr<bridge::Channel> channel) {
  Key key{std::move(event), std::move(webview_label), channel->id()};
  // Declared before the lock guard, so a replaced channel is destroyed only after the guard has
  // unlocked.
  std::shared_ptr<bridge::Channel> replaced;  // ends outside the lock
  std::lock_guard lock(mutex_);
  auto& slot = channels_[std::move(key)];
  replaced = std::move(slot);
  slot = std::move(channel);
}

bool AppListeners::remove(std::string_view webview_label, std::string_view event, wire::CallbackId channel_id) {
  std::shared_ptr<bridge::Channel> removed;  // its end message goes out after the lock is let go
  std::lock_guard lock(mutex_);
  auto it = channels_.find(Key{std::string(event), std::string(webview_label), channel_id});
  if (it == channels_.end()) return false;
  removed = std::move(it->second);
  channels_.erase(it);
  return true;
}

std::size_t AppListeners::deliver(std::string_view event, const json::value& payload) {
  std::vector<std::shared_ptr<bridge::Channel>> targets;
  {
    std::lock_guard lock(mutex_);
    // The tuple compares the event first and an empty label sorts before any other, so this lands
    // on the event's first entry; the loop stops at the first key naming another event.
    for (auto it = channels_.lower_bound(Key{std::string(event), std::string(), 0});
         it != channels_.end() && std::get<0>(it->first) == event; ++it)
      targets.push_back(it->second);
  }
  // Serialized once for every target, and only after the lock is released.
  const std::string text = json::serialize(payload);
  for (const auto& channel : targets) channel->send_json(text);
  return targets.size();
}

std::size_t AppListeners::size() const {
  std::lock_guard lock(mutex_);
  return channels_.size();
}

}  // namespace velomarch::modules
