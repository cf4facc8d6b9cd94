// DragBehaviour: the base of components that make their entity follow a
// pointer across the interface canvas, from a UI pointer-down on the element
// until the pointer is released.
#pragma once

#include <memory>

#include "framework/entity_behaviour.h"
#include "input/tag_touch.h"
#include "platform/core/math.h"
#include "platform/core/value.h"

namespace sniper {

class DragBehaviour : public TransformBehaviour {
 public:
  // The pointer being followed, or none.
  std::shared_ptr<tagTouch> touch;
  bool dragable = true;

  void Fields(engine::FieldVisitor& visit) override;

  // Off until it follows a pointer (a pointer taken before the first frame stays followed).
  void OnStart() override;
  // Follows the pointer while it is pressed, then switches off.
  void OnLateUpdate() override;
  // Bound to a UI pointer-down event; `eventdata` refers to the pointer event.
  virtual void OnDown(const engine::Value& eventdata);
  virtual bool ONDRAG(engine::Vec2 point);
  virtual bool IsAllow() { return dragable; }

  void SetDragable(bool value) { dragable = value; }
  bool IsTouch() const { return touch && touch->is_push; }
  void Active();
  void Inactive();

 protected:
  DragBehaviour() = default;

 private:
  void Switch(bool on);
};

}  // namespace sniper
