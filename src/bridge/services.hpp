#pragma once
// What the bridge and the extensions always have, made once when the application is built and
// handed to whoever needs it, never looked up. The application's state store keeps only what is
// truly optional (a host's menu platform, an optional extension's own state).
#include <memory>

namespace velomarch::bridge {

class Bridge;
class ChannelDataQueue;
class DocumentObservers;
class EventBus;

struct Services {
  std::shared_ptr<EventBus> events;
  std::shared_ptr<ChannelDataQueue> channel_data;
  std::shared_ptr<DocumentObservers> documents;
  std::shared_ptr<Bridge> bridge;
};

}  // namespace velomarch::bridge
