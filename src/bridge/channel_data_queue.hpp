#pragma once
// Channel messages too large for an evaluated script wait here until the page fetches them.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <variant>

#include "shell/page_call.hpp"
#include "shell/thread_affinity.hpp"

namespace velomarch::bridge {

using DataId = std::uint32_t;

struct ChannelBody {
  struct Json {
    std::string text;
  };
  std::variant<Json, RawBytes> value;
};

class ChannelDataQueue {
 public:
  // Stores `body` under the next data id.
  VELOMARCH_ANY_THREAD DataId store(ChannelBody body);
  // Removes and returns the body; nothing if the id was never stored or was fetched already.
  VELOMARCH_ANY_THREAD std::optional<ChannelBody> take(DataId id);
  VELOMARCH_ANY_THREAD std::size_t size() const;

 private:
  std::atomic<DataId> next_id_{0};
  mutable std::mutex mutex_;  // held only for one insert or removal
  std::unordered_map<DataId, ChannelBody> entries_;
};

}  // namespace velomarch::bridge
