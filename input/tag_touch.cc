/*
 * Implements how a pointer's focus is taken and tested, and how its records are printed.
 */
#include "input/tag_touch.h"
#include "platform/core/float_chars.h"

#include <charconv>

namespace sniper {

namespace {

// The shortest text that reads back as the same float ("100", "12.5").
std::string Number(float v) {
  char buffer[32];
  auto result = engine::ToChars(buffer, buffer + sizeof buffer, v);
  // The end pointer marks the length, so no terminating zero is needed in the buffer.
  return std::string(buffer, result.ptr);
}

}  // namespace

void tagFocus::Set(const engine::Value& obj, engine::Vec2 at) {
  if (obj.IsEmpty()) return;
  p = obj;
  point = at;
}

bool tagFocus::Is(const engine::Value& obj) const {
  // The emptiness test keeps an empty value from matching a pointer nobody holds.
  return !obj.IsEmpty() && p.SameAs(obj);
}

bool tagFocus::Is(const engine::Object* obj) const {
  // Compares identity with the live holder; a null argument never counts as holding a free
  // pointer.
  return obj != nullptr && p.IsObject() && p.LiveObject() == obj;
}

std::string tagFocus::ToString() const {
  return Number(point.x) + ", " + Number(point.y) + " (tagFocus)";
}

std::string tagTouch::ToString() const {
  return Number(position.x) + ", " + Number(position.y) + " (tagTouch)";
}

}  // namespace sniper
