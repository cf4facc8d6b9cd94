// PreviewCamera: marks a target's preview copy; it runs a short stepped task
// (three ends of frame) before its first frame and has no other effect.
#pragma once

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace sniper {

class PreviewCamera : public engine::Component {
 public:
  void OnStart() override;

  // Ends of frame the task has waited through (0 to 3).
  int FramesWaited() const { return framesWaited_; }

 private:
  engine::Routine Wait();
  int framesWaited_ = 0;
};

}  // namespace sniper
