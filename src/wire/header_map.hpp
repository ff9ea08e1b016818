#pragma once
// The headers of one request or response, by name.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/ascii.hpp"

namespace velomarch::wire {

// Header names compare case-insensitively; the map keeps the spelling of the first one seen.
struct HeaderNameLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (a[i] == b[i]) continue;  // the usual case, and cheaper than folding both
      const auto ca = static_cast<unsigned char>(ascii::to_lower(a[i]));
      const auto cb = static_cast<unsigned char>(ascii::to_lower(b[i]));
      if (ca != cb) return ca < cb;
    }
    return a.size() < b.size();
  }
};

// A map from header name to value, ordered by name as above. A call carries a handful of headers,
// so they sit sorted in one vector: one allocation where a tree would make one per header, on a
// path every page call takes twice (request and response).
class HeaderMap {
 public:
  using value_type = std::pair<std::string, std::string>;
  using iterator = std::vector<value_type>::iterator;
  using const_iterator = std::vector<value_type>::const_iterator;

  HeaderMap() = default;
  HeaderMap(std::initializer_list<value_type> headers) {
    for (const auto& [name, value] : headers) emplace(name, value);
  }

  // Adds the header unless one of that name is there already.
  template <class Name, class Value>
  std::pair<iterator, bool> emplace(Name&& name, Value&& value) {
    if (entries_.empty()) entries_.reserve(kUsualCount);
    const std::string_view key(name);
    auto at = lower_bound(key);
    if (at != entries_.end() && !less(key, at->first)) return {at, false};
    return {entries_.emplace(at, std::forward<Name>(name), std::forward<Value>(value)), true};
  }
  std::pair<iterator, bool> insert(value_type header) {
    return emplace(std::move(header.first), std::move(header.second));
  }
  template <class Iterator>
  void insert(Iterator first, Iterator last) {
    for (; first != last; ++first) emplace(first->first, first->second);
  }
  // Sets the value, keeping the spelling of a name already there.
  std::pair<iterator, bool> insert_or_assign(std::string_view name, std::string_view value) {
    auto [at, added] = emplace(name, value);
    if (!added) at->second.assign(value);
    return {at, added};
  }

  // The value of the named header, added empty if it is not there.
  std::string& operator[](std::string_view name) { return emplace(name, std::string_view()).first->second; }

  iterator find(std::string_view name) {
    auto at = lower_bound(name);
    return at != entries_.end() && !less(name, at->first) ? at : entries_.end();
  }
  const_iterator find(std::string_view name) const { return const_cast<HeaderMap*>(this)->find(name); }
  std::size_t count(std::string_view name) const { return find(name) != end() ? 1 : 0; }
  bool contains(std::string_view name) const { return find(name) != end(); }

  // Throws std::out_of_range for a name that is not there, as std::map::at does.
  const std::string& at(std::string_view name) const {
    auto it = find(name);
    if (it == end()) throw std::out_of_range("no header named " + std::string(name));
    return it->second;
  }
  std::string& at(std::string_view name) { return const_cast<std::string&>(std::as_const(*this).at(name)); }

  std::size_t erase(std::string_view name) {
    auto at = find(name);
    if (at == entries_.end()) return 0;
    entries_.erase(at);
    return 1;
  }
  iterator erase(const_iterator at) { return entries_.erase(at); }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

  bool operator==(const HeaderMap&) const = default;

 private:
  static constexpr std::size_t kUsualCount = 8;
  static bool less(std::string_view a, std::string_view b) { return HeaderNameLess{}(a, b); }
  iterator lower_bound(std::string_view name) {
    return std::lower_bound(entries_.begin(), entries_.end(), name,
                            [](const value_type& e, std::string_view n) { return less(e.first, n); });
  }

  std::vector<value_type> entries_;
};

}  // namespace velomarch::wire
