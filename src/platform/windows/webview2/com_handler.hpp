#pragma once
// Completion and event handlers made from lambdas, for any handler interface that declares its
// Invoke signature. The runtime may call them after the caller's scope has ended, so the lambda is
// moved into the handler, which lives as long as the runtime holds it.
#include <exception>
#include <utility>

#include "platform/windows/webview2/com_object.hpp"
#include "platform/windows/webview2/com_ptr.hpp"

namespace velomarch::webview2 {

template <class Interface, class Fn, class Signature = typename Interface::InvokeSignature>
class Handler;

template <class Interface, class Fn, class A, class B>
class Handler<Interface, Fn, HRESULT(A, B)> final : public ComObject<Interface> {
 public:
  explicit Handler(Fn fn) : fn_(std::move(fn)) {}

  HRESULT STDMETHODCALLTYPE Invoke(A a, B b) override {
    // An exception must not cross into the runtime's frames.
    try {
      return fn_(a, b);
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 private:
  Fn fn_;
};

template <class Interface, class Fn>
ComPtr<Interface> make_handler(Fn fn) {
  return ComPtr<Interface>::adopt(new Handler<Interface, Fn>(std::move(fn)));
}

}  // namespace velomarch::webview2
