/*
 * Runs the content-bound listeners in list order, logging a standard exception from one under its
 * method name so the next still runs.
 */
#include "platform/core/event.h"

#include "platform/core/log.h"
#include "platform/core/registry.h"

namespace engine {

namespace detail {
void LogListenerFailure(const char* what) {
  Log::Error(std::string("event listener failed: ") + what);
}
}  // namespace detail

void EventBase::InvokeBindings(const Value& dynamicArg) const {
  for (const Binding& b : bindings_) {
    try {
      // A binding without method info is skipped silently, before its target is checked.
      if (b.info == nullptr) continue;
      Object* target = b.target.Get();
      if (target == nullptr) throw MissingObjectError("target of '" + b.method + "' is gone");
      b.info->invoke(target, b.argument.IsEmpty() ? dynamicArg : b.argument);
    } catch (const std::exception& e) {
      detail::LogListenerFailure((b.method + ": " + e.what()).c_str());
    }
  }
}

}  // namespace engine
