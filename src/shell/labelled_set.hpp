#pragma once
// The application's windows or webviews by label. Platform objects are owned here; everyone else
// holds weak references, so a closed webview is gone for late replies too.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/thread_affinity.hpp"

namespace velomarch::shell {

template <class T>
class LabelledSet {
 public:
  // A label already present is replaced.
  VELOMARCH_ANY_THREAD void add(std::shared_ptr<T> item) {
    std::lock_guard lock(mutex_);
    const std::string label = item->label();
    items_[label] = std::move(item);
  }
  // The item is let go of after the lock: its destructor may call back into this set.
  VELOMARCH_ANY_THREAD void remove(std::string_view label) {
    std::shared_ptr<T> removed;
    std::lock_guard lock(mutex_);
    if (auto it = items_.find(label); it != items_.end()) {
      removed = std::move(it->second);
      items_.erase(it);
    }
  }
  VELOMARCH_ANY_THREAD std::shared_ptr<T> find(std::string_view label) const {
    std::lock_guard lock(mutex_);
    auto it = items_.find(label);
    return it == items_.end() ? nullptr : it->second;
  }
  VELOMARCH_ANY_THREAD std::vector<std::shared_ptr<T>> all() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<T>> out;
    out.reserve(items_.size());
    for (const auto& [label, item] : items_) out.push_back(item);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::shared_ptr<T>, std::less<>> items_;
};

}  // namespace velomarch::shell
