// Event lists: listeners added in code plus listeners bound in content, which
// name a registered method of a component ("ButtonRestart.OnClick").
#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/value.h"

namespace engine {

class MethodRegistry;
struct MethodInfo;

class EventBase {
 public:
  // A listener bound in content: a target object, a method, an optional fixed argument.
  struct Binding {
    Ref<Object> target;
    std::string method;
    Value argument;
    const MethodInfo* info = nullptr;
  };

  virtual ~EventBase() = default;
  std::vector<Binding>& Bindings() { return bindings_; }
  const std::vector<Binding>& Bindings() const { return bindings_; }
  // Bound and code listeners together.
  virtual size_t ListenerCount() const = 0;

 protected:
  // Calls every bound listener; `dynamicArg` is passed to methods that take the
  // event's argument when no fixed argument was bound.
  void InvokeBindings(const Value& dynamicArg) const;

  std::vector<Binding> bindings_;
};

template <class... Args>
class Event : public EventBase {
 public:
  using Listener = std::function<void(Args...)>;

  int AddListener(Listener listener) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const override { return listeners_.size() + bindings_.size(); }

  // Bound listeners first, then code listeners in the order they were added. A
  // listener that throws is logged and the rest still run.
  void Invoke(Args... args) const;

 private:
  struct Entry {
    int id;
    Listener fn;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

namespace detail {
void LogListenerFailure(const char* what);
template <class... Args>
Value DynamicArgument(const Args&... args) {
  if constexpr (sizeof...(Args) == 1) {
    using A = std::decay_t<std::tuple_element_t<0, std::tuple<Args...>>>;
    const auto& a = std::get<0>(std::tie(args...));
    if constexpr (std::is_pointer_v<A> && std::is_base_of_v<Object, std::remove_pointer_t<A>>) {
      return Value::Of(static_cast<Object*>(a));
    } else if constexpr (std::is_copy_constructible_v<A> && !std::is_base_of_v<Object, A>) {
      return Value::Box(a);
    } else {
      return Value();
    }
  } else {
    return Value();
  }
}
}  // namespace detail

template <class... Args>
void Event<Args...>::Invoke(Args... args) const {
  if (!bindings_.empty()) InvokeBindings(detail::DynamicArgument(args...));
  // Copy so a listener may add or remove listeners while the event runs.
  auto listeners = listeners_;
  for (auto& entry : listeners) {
    try {
      entry.fn(args...);
    } catch (const std::exception& e) {
      detail::LogListenerFailure(e.what());
    } catch (...) {
      detail::LogListenerFailure("unknown exception");
    }
  }
}

}  // namespace engine
