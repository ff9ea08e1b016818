/*
 * Wraps any movable callable, move-only ones included, in a heap-allocated Model<F> reached
 * through the virtual call of its Concept base. The wrapper holds only that owning pointer, so
 * moving it moves the pointer and copying is not available.
 */
#pragma once
// A move-only callable: std::function needs copyable targets, and reply routes, responders and
// tasks own things that cannot be copied.
#include <memory>
#include <type_traits>
#include <utility>

namespace velomarch {

template <class Signature>
class UniqueFunction;

template <class R, class... Args>
class UniqueFunction<R(Args...)> {
 public:
  UniqueFunction() = default;
  UniqueFunction(std::nullptr_t) {}
  // Leaving out UniqueFunction itself keeps this template from competing with the move
  // constructor. Invocability is checked on an lvalue F because Model calls its stored fn that
  // way.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, UniqueFunction> &&
                                              std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>>
  UniqueFunction(F&& f) : impl_(std::make_unique<Model<std::decay_t<F>>>(std::forward<F>(f))) {}

  UniqueFunction(UniqueFunction&&) noexcept = default;
  UniqueFunction& operator=(UniqueFunction&&) noexcept = default;

  R operator()(Args... args) { return impl_->call(std::forward<Args>(args)...); }
  explicit operator bool() const { return impl_ != nullptr; }

 private:
  struct Concept {
    virtual ~Concept() = default;
    virtual R call(Args... args) = 0;
  };
  template <class F>
  struct Model final : Concept {
    explicit Model(F f) : fn(std::move(f)) {}
    R call(Args... args) override { return fn(std::forward<Args>(args)...); }
    F fn;
  };
  std::unique_ptr<Concept> impl_;
};

}  // namespace velomarch
