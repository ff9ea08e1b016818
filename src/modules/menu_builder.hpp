#pragma once
// Menu items made from a page's description: the item and its new children, what each kind has
// taken from the description, and each item's activations sent on a channel to the page.
//
// Event-loop thread only, like the items.
#include <cstdint>
#include <memory>

#include "bridge/channel_data_queue.hpp"
#include "core/result.hpp"
#include "modules/menu_description.hpp"
#include "modules/menu_item.hpp"
#include "modules/menu_resources.hpp"
#include "shell/invocation.hpp"

namespace velomarch::modules {

class MenuBuilder {
 public:
  // `generated_ids` numbers the items whose description names no id; it outlives the builder.
  MenuBuilder(MenuResources resources, std::shared_ptr<MenuObserver> observer,
              std::shared_ptr<bridge::ChannelDataQueue> queue, std::uint64_t& generated_ids)
      : resources_(resources),
        observer_(std::move(observer)),
        queue_(std::move(queue)),
        generated_ids_(generated_ids) {}

  // Sends the id of the activated item on the calling webview's channel `id`.
  ActivationHandler channel_handler(const shell::Invocation& call, wire::CallbackId id) const;

  // Builds the item and its new children; they join the resource table only when all of it has
  // been built, so a failure leaves nothing behind. Children without a handler of their own use
  // `handler`.
  Result<std::shared_ptr<MenuItem>> build(const shell::Invocation& call, const ItemDescription& d,
                                          const ActivationHandler& handler);

 private:
  Result<std::shared_ptr<MenuItem>> build_one(const shell::Invocation& call, const ItemDescription& d,
                                              const ActivationHandler& inherited, MenuItems& created);

  MenuResources resources_;
  std::shared_ptr<MenuObserver> observer_;
  std::shared_ptr<bridge::ChannelDataQueue> queue_;
  std::uint64_t& generated_ids_;
};

}  // namespace velomarch::modules
