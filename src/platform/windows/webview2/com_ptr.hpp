#pragma once
// An owning pointer to a COM interface: releases on destruction, queries by the interface's `iid`.
#include <unknwn.h>

#include <cstddef>
#include <utility>

namespace velomarch::webview2 {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(std::nullptr_t) {}
  ComPtr(const ComPtr& other) : p_(other.p_) { add_ref(); }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~ComPtr() { release(); }

  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  // Takes over a reference the caller already owns (an out-parameter, a fresh object).
  static ComPtr adopt(T* p) {
    ComPtr out;
    out.p_ = p;
    return out;
  }
  // Adds a reference of its own (a borrowed parameter).
  static ComPtr retain(T* p) {
    ComPtr out = adopt(p);
    out.add_ref();
    return out;
  }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // For out-parameters: drops what is held and hands out the slot.
  T** put() {
    release();
    return &p_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }
  T* detach() { return std::exchange(p_, nullptr); }

  // Empty when the object does not offer U (a missing successor interface is not an error).
  template <class U>
  ComPtr<U> query() const {
    ComPtr<U> out;
    if (p_) p_->QueryInterface(U::iid, out.put_void());
    return out;
  }

 private:
  void add_ref() {
    if (p_) p_->AddRef();
  }
  void release() {
    if (T* p = std::exchange(p_, nullptr)) p->Release();
  }
  T* p_ = nullptr;
};

}  // namespace velomarch::webview2
