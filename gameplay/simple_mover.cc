/*
 * Each frame adds to a clock, sets the scale from the curve and steps the object along its own
 * forward axis, then returns it to the position OnStart saved once the round is over.
 */
#include "gameplay/simple_mover.h"

#include "framework/library.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace sniper {

void SimpleMover::Fields(engine::FieldVisitor& visit) {
  visit("forward", forward);
  visit("curve", curve);
  visit("MoveTime", MoveTime);
  visit("speed", speed);
  visit("RandomFactorScale", RandomFactorScale);
}

void SimpleMover::OnStart() {
  trans = &GetTransform();
  startPos = trans->GetPosition();
  rnd = LibraryBase::Random(0.0f, RandomFactorScale);
  if (curve.KeyCount() == 0)
    engine::Log::Warning("SimpleMover on \"" + GetEntity().GetPath() +
                         "\" has no curve: its scale is left alone");
}

void SimpleMover::OnUpdate() {
  if (!trans) return;
  curTime += GetRuntime().GetTime().deltaTime;
  // rnd is drawn once in OnStart, so rounds share one length: MoveTime 10 with a draw of 1.5 gives
  // 11.5 seconds.
  const float round = MoveTime + rnd;
  if (curve.KeyCount() > 0) {
    const float k = curve.Evaluate(LibraryBase::Divide(curTime, round));
    trans->SetLocalScale(engine::Vec3(k, k, k));
  }
  trans->Translate(forward * speed, engine::Space::Self);
  if (curTime > round) {
    trans->SetPosition(startPos);
    curTime = 0;
  }
}

}  // namespace sniper
