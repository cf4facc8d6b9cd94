/*
 * Counts three ends of frame in a task that OnStart begins, then finishes.
 */
#include "gameplay/preview_camera.h"

namespace sniper {

void PreviewCamera::OnStart() {
  StartTask(Wait());
}

engine::Routine PreviewCamera::Wait() {
  for (int i = 0; i < 3; ++i) {
    co_await engine::EndOfFrame{};
    ++framesWaited_;
  }
}

}  // namespace sniper
