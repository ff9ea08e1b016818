#pragma once
// What is truly optional for the application, one value per type: a host's menu platform, an
// optional extension's own state. What is always there is handed over explicitly instead.
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

#include "core/thread_affinity.hpp"

namespace velomarch::shell {

class StateStore {
 public:
  // Keeps the first value of a type; returns whether `value` was installed.
  template <class T>
  VELOMARCH_ANY_THREAD bool manage(std::shared_ptr<T> value) {
    std::lock_guard lock(mutex_);
    return values_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }
  template <class T>
  VELOMARCH_ANY_THREAD std::shared_ptr<T> get() const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : std::static_pointer_cast<T>(it->second);
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace velomarch::shell
