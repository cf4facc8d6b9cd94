/*
 * Scales the turn by frame time, so the wheel's pace does not depend on the frame rate: 30 over
 * 0.02 seconds adds 0.6 degrees.
 */
#include "gameplay/ferris_wheel_rotation.h"

#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"

namespace sniper {

void FerrisWheel_Rotation::Fields(engine::FieldVisitor& visit) {
  visit("speed", speed);
}

void FerrisWheel_Rotation::OnUpdate() {
  GetTransform().Rotate(engine::Vec3(0, 0, 1), speed * GetRuntime().GetTime().deltaTime,
                        engine::Space::Self);
}

}  // namespace sniper
