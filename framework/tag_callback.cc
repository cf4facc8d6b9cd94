/*
 * Holds a callback with two argument values, runs it on demand and describes it as text. An empty
 * func is what marks the record as unset: Call then does nothing, and Set refuses to store such a
 * callback, so only Reset empties a filled record.
 */
#include "framework/tag_callback.h"

#include <exception>

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace sniper {

tagCallback::tagCallback(engine::Callback f, engine::Value w, engine::Value l) {
  Set(std::move(f), std::move(w), std::move(l));
}

void tagCallback::Set(engine::Callback f, engine::Value w, engine::Value l) {
  if (!f) return;
  func = std::move(f);
  wParam = std::move(w);
  lParam = std::move(l);
}

void tagCallback::Call(bool reset) {
  if (!func) return;
  // Copies: the call may store a new callback into this very record.
  const engine::Callback f = func;
  const engine::Value w = wParam, l = lParam;
  // Only exceptions derived from std::exception are caught here; anything else thrown passes on to
  // the caller.
  try {
    f(w, l);
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("tagCallback: the callback failed: ") + e.what());
    return;
  }
  if (reset) Reset();
}

void tagCallback::Reset() {
  func = {};
  wParam = {};
  lParam = {};
}

namespace {

std::string Text(const engine::Value& v) {
  return v.IsEmpty() ? std::string() : v.Describe();
}

// The bound object's class, or "function" for a free function.
std::string Describe(const engine::Callback& f) {
  if (!f) return {};
  if (!f.IsMember()) return "function";
  engine::Object* target = f.Target();
  if (target == nullptr) return "(destroyed object)";
  // A component is described by its type name, any other object by its own name.
  if (auto* c = dynamic_cast<engine::Component*>(target)) return c->GetTypeName();
  return target->GetName();
}

}  // namespace

std::string tagCallback::ToString() const {
  // A free function with both arguments empty gives "function( , )", and an empty record gives "(
  // , )".
  return Describe(func) + "( " + Text(wParam) + ", " + Text(lParam) + ")";
}

}  // namespace sniper
