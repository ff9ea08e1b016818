#include "bridge/channel_data_queue.hpp"

namespace velomarch::bridge {

DataId ChannelDataQueue::store(ChannelBody body) {
  const DataId id = next_id_.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard lock(mutex_);
  entries_.insert_or_assign(id, std::move(body));
  return id;
}

std::optional<ChannelBody> ChannelDataQueue::take(DataId id) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return std::nullopt;
  ChannelBody body = std::move(it->second);
  entries_.erase(it);
  return body;
}

std::size_t ChannelDataQueue::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace velomarch::bridge
