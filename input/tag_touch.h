// The per-pointer records of the touch dispatch: the slot numbers, the focus
// a handler takes on a pointer, and the touch record kept for each slot.
#pragma once

#include <string>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace sniper {

// Slot numbers; END is the number of slots. Touches use the finger id, the
// mouse its button number (0 left, 1 right, 2 middle).
enum class TOUCH_INDEX { FIRST = 0, RESERVE, WHEEL, _3, _4, _5, _6, _7, _8, _9, END };

struct tagFocus {
  // The object that has taken the focus of this pointer, or none.
  engine::Value p;
  // The last point reported to the handlers (screen pixels from the bottom-left).
  engine::Vec2 point{0, 0};
  // Where the current press began.
  engine::Vec2 start{0, 0};
  // The length of the path travelled since the press began, in pixels.
  float length = 0;

  virtual ~tagFocus() = default;

  // With an object: it takes the focus and `point` becomes `at`. With none: nothing.
  void Set(const engine::Value& obj, engine::Vec2 at);
  void Set(engine::Object* obj, engine::Vec2 at) { Set(engine::Value::Of(obj), at); }
  // Always false, so a handler that tests it at a press never refuses the press.
  bool Is() const { return false; }
  // The very object holding the focus.
  bool Is(const engine::Value& obj) const;
  bool Is(const engine::Object* obj) const;
  // Drops the focus; the other fields keep their values.
  virtual void Reset() { p = {}; }
  virtual std::string ToString() const;
};

struct tagTouch : tagFocus {
  bool is_push = false;
  // The latest position read from the device for this pointer.
  engine::Vec2 position{0, 0};

  // "x, y (tagTouch)" of `position`.
  std::string ToString() const override;
};

}  // namespace sniper
