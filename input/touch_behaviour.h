// TouchBehaviour: the base of touch handlers. Each registers itself, in
// creation order, in the list the touch capture offers every press, move and
// release to; a handler answers true when it took the event.
#pragma once

#include <vector>

#include "framework/framework_behaviour.h"
#include "input/tag_touch.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace sniper {

class TouchBehaviour : public FrameworkBehaviour {
 public:
  // The registered handlers in registration order.
  static inline std::vector<engine::Ref<TouchBehaviour>> Behaviours;

  // Registers this handler, once.
  void OnCreate() override;
  // Unregisters it.
  void OnDestroy() override;

  virtual bool ONTOUCHDOWN(engine::Vec2 point, tagTouch* touch);
  // During the call `touch->point` still holds the previous point.
  virtual bool ONDRAG(engine::Vec2 point, tagTouch* touch);
  virtual bool ONTOUCHUP(engine::Vec2 point, tagTouch* touch);
  virtual bool ONWHEEL(float fWheel);
  // True when the UI event system has no selected element. The capture does not
  // ask it; a handler that wants the rule calls it itself.
  virtual bool IsAllow();

  static std::vector<engine::Ref<TouchBehaviour>>& GetList() { return Behaviours; }
};

}  // namespace sniper
