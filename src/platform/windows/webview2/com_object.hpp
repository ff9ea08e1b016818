#pragma once
// Reference counting and QueryInterface for the COM objects this program implements itself
// (handlers, environment options). `Interfaces` lists every interface the object answers to, each
// a base of its own: QueryInterface hands out the pointer to that base, so interfaces that each
// start on IUnknown (like the environment options' successors) get their own vtable. IUnknown is
// answered with the first.
#include <unknwn.h>

#include <atomic>

namespace velomarch::webview2 {

template <class First, class... Rest>
class ComObject : public First, public Rest... {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, First::iid))
      *object = static_cast<First*>(this);
    else
      (void)(answer<Rest>(riid, object) || ...);
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  template <class I>
  bool answer(REFIID riid, void** object) {
    if (!IsEqualIID(riid, I::iid)) return false;
    *object = static_cast<I*>(this);
    return true;
  }

  std::atomic<ULONG> refs_{1};  // the creator's reference
};

}  // namespace velomarch::webview2
