/*
 * Turns the entity by a single endless coroutine that OnStart launches when legTime is positive.
 * Each pass of its outer loop is one leg: it fixes the duration and target, takes the current
 * rotation as the start, and blends between them frame by frame.
 */
#include "gameplay/swing_behaviour.h"

#include <algorithm>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/math.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"

namespace sniper {

void SwingBehaviour::Fields(engine::FieldVisitor& visit) {
  visit("swingAngle", swingAngle);
  visit("legTime", legTime);
  visit("curve", curve);
}

void SwingBehaviour::OnStart() {
  // Written as a negated test so that a NaN leg time is refused along with zero and negative ones.
  if (!(legTime > 0)) {
    engine::Log::Warning("SwingBehaviour on \"" + GetEntity().GetPath() +
                         "\" has no leg time: it hangs still");
    return;
  }
  StartTask(Swing());
}

// Each leg turns from where the last one ended, and the next starts in the frame
// the last one arrived.
engine::Routine SwingBehaviour::Swing() {
  engine::Transform& self = GetTransform();
  for (float angle = swingAngle;; angle = -angle) {
    const float time = legTime;
    if (!(time > 0)) {
      // The wait is needed if legTime drops to zero while running: without it this endless loop
      // would never hand the frame back.
      co_await engine::NextFrame{};
      continue;
    }
    engine::Vec3 euler = self.GetLocalEulerAngles();
    // Replaces z alone, so the tilt about x and y carries over into the target.
    euler.z = angle;
    const engine::Quat dest = engine::EulerToQuat(euler);
    const engine::Quat start = self.GetLocalRotation();
    const bool shaped = curve.KeyCount() > 0;
    // Without curve keys and with a 1.2 s leg, an elapsed 0.3 s gives t = 0.25, a quarter of the
    // blend. The loop ends short of t = 1, so the line after it sets the exact target.
    for (float elapsed = 0; elapsed < time; elapsed += GetRuntime().GetTime().deltaTime) {
      const float t = elapsed / time;
      self.SetLocalRotation(
          engine::Nlerp(start, dest, std::clamp(shaped ? curve.Evaluate(t) : t, 0.0f, 1.0f)));
      co_await engine::NextFrame{};
    }
    self.SetLocalRotation(dest);
  }
}

}  // namespace sniper
