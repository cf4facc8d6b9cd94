/*
 * Text for a Value, chosen by testing emptiness, then the object reference, then exact box types.
 */
#include "platform/core/value.h"

#include <cstdio>

namespace engine {

std::string Value::Describe() const {
  if (IsEmpty()) return "null";
  if (raw_ != nullptr) {
    Object* o = LiveObject();
    return o == nullptr ? std::string("(destroyed object)") : "object '" + o->GetName() + "'";
  }
  // As matches exact types, so a boxed double ends as "(boxed value)".
  if (auto b = As<bool>()) return *b ? "True" : "False";
  if (auto i = As<int>()) return std::to_string(*i);
  if (auto f = As<float>()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", *f);
    return buf;
  }
  if (auto s = As<std::string>()) return *s;
  return "(boxed value)";
}

}  // namespace engine
