#pragma once
// Reference counting and QueryInterface for the COM objects this program implements itself
// (handlers, environment options). `Interfaces` lists every interface the object answers to;
// the most derived one comes first and is what the object derives from.
#include <unknwn.h>

#include <atomic>

namespace velomarch::webview2 {

template <class Primary, class... Also>
class ComObject : public Primary {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, Primary::iid) || (IsEqualIID(riid, Also::iid) || ...)) {
      *object = static_cast<Primary*>(this);
      this->AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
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
  std::atomic<ULONG> refs_{1};  // the creator's reference
};

}  // namespace velomarch::webview2
