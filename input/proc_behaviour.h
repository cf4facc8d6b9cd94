// ProcBehaviour: the touch capture, one in the app. Every frame, while the
// input gate is open, it reads the device's touches (or, on a desktop, mouse
// buttons 0 to 2) into the slots of TouchInterface and offers press, move and
// release to the registered touch handlers in order until one takes the event.
#pragma once

#include <memory>
#include <vector>

#include "framework/framework_behaviour.h"
#include "input/tag_touch.h"
#include "platform/core/math.h"

namespace sniper {

class ProcBehaviour : public FrameworkBehaviour {
 public:
  // Makes the slot table. Replaces the inherited step: `app` stays empty and the
  // caches fill lazily.
  void OnCreate() override;
  void OnUpdate() override;
  // The desktop capture of one mouse button, in the slot of that number.
  virtual void Touch(int touchIndex);

  static void ReportDown(engine::Vec2 point, tagTouch& slot);
  // Nothing at all when `point` is where the slot last reported.
  static void ReportMove(engine::Vec2 point, tagTouch& slot);
  static void ReportUp(engine::Vec2 point, tagTouch& slot);

 private:
  bool tableMade_ = false;
  // This frame's slot records, kept alive should a handler remake the table.
  std::vector<std::shared_ptr<tagTouch>> tableHold_;
};

}  // namespace sniper
