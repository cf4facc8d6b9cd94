// Callback: a comparable delegate of the shape func(wParam, lParam). Two
// callbacks are equal when they call the same function on the same object.
// It holds its object weakly and never allocates. Calling it on an object that
// has been destroyed but is still held somewhere (see Lock) runs the function,
// as any call into a destroyed object does; the object's own accessors then
// raise MissingObjectError. Once the object is gone from memory the call raises.
#pragma once

#include <memory>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/value.h"

namespace engine {

class Callback {
 public:
  Callback() = default;

  // A member function of an engine object: void T::f(const Value&, const Value&).
  template <auto Method, class T>
  static Callback Of(T* object) {
    static_assert(std::is_member_function_pointer_v<decltype(Method)>);
    Callback c;
    c.thunk_ = [](Object* o, const Value& w, const Value& l) {
      (static_cast<T*>(o)->*Method)(w, l);
    };
    c.id_ = &Tag<Method>::id;
    if (object != nullptr) {
      Object* base = static_cast<Object*>(object);
      c.target_ = base->weak_from_this();
      c.raw_ = base;
    }
    c.bound_ = true;
    return c;
  }

  // A free or static function: void f(const Value&, const Value&).
  template <auto Function>
  static Callback Of() {
    Callback c;
    c.thunk_ = [](Object*, const Value& w, const Value& l) { Function(w, l); };
    c.id_ = &Tag<Function>::id;
    return c;
  }

  explicit operator bool() const { return thunk_ != nullptr; }
  bool operator==(const Callback& other) const { return id_ == other.id_ && raw_ == other.raw_; }

  // The bound object, or null for a free function or a destroyed object.
  Object* Target() const {
    if (raw_ == nullptr || target_.expired() || !raw_->IsAlive()) return nullptr;
    return raw_;
  }
  bool IsMember() const { return bound_; }

  // A strong hold on the bound object, for a caller that must be able to call
  // back after the object's destruction (a wait that outlives its requester).
  std::shared_ptr<Object> Lock() const { return target_.lock(); }

  void operator()(const Value& wParam = {}, const Value& lParam = {}) const {
    if (thunk_ == nullptr) return;
    std::shared_ptr<Object> hold;
    if (bound_) {
      hold = target_.lock();
      if (!hold) throw MissingObjectError("callback target has been destroyed");
    }
    thunk_(hold.get(), wParam, lParam);
  }

 private:
  template <auto F>
  struct Tag {
    static constexpr char id = 0;
  };
  using Thunk = void (*)(Object*, const Value&, const Value&);

  Thunk thunk_ = nullptr;
  const void* id_ = nullptr;
  std::weak_ptr<Object> target_;
  Object* raw_ = nullptr;
  bool bound_ = false;
};

}  // namespace engine
