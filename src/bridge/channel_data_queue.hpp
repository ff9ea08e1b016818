#pragma once
// Channel messages too large for an evaluated script wait here until the page fetches them.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "core/thread_affinity.hpp"
#include "shell/webview.hpp"
#include "wire/page_call.hpp"

namespace velomarch::bridge {

using DataId = std::uint32_t;

struct ChannelBody {
  struct Json {
    std::string text;
  };
  std::variant<Json, wire::RawBytes> value;
};

// Each body is parked for one webview, and for one document of it when that is known, and answers
// only that document's fetch: data ids are counted, not secret, and another page (a later one the
// webview navigated to included) must not read what was meant for this one.
class ChannelDataQueue {
 public:
  // Stores `body` under the next data id, for the webview labelled `owner` (its `document` only,
  // when given).
  VELOMARCH_ANY_THREAD DataId store(ChannelBody body, std::string_view owner = {},
                                    std::optional<shell::DocumentNumber> document = std::nullopt);
  // Removes and returns the body; nothing if the id was never stored, was fetched already or was
  // parked for another webview or document (it then stays for its own).
  VELOMARCH_ANY_THREAD std::optional<ChannelBody> take(DataId id, std::string_view requester = {},
                                                       shell::DocumentNumber requester_document = 0);
  VELOMARCH_ANY_THREAD std::size_t size() const;

 private:
  std::atomic<DataId> next_id_{0};
  mutable std::mutex mutex_;  // held only for one insert or removal
  struct Parked {
    std::string owner;
    std::optional<shell::DocumentNumber> document;
    ChannelBody body;
  };
  std::unordered_map<DataId, Parked> entries_;
};

}  // namespace velomarch::bridge
