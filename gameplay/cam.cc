#include "gameplay/cam.h"

#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"

namespace sniper {

void Cam::Fields(engine::FieldVisitor& visit) {
  visit("CamIndex", CamIndex);
  visit("CameraVector", CameraVector);
}

void Cam::OnUpdate() {
  // Without positions there is nothing to step through, so the index stays as authored.
  if (CameraVector.empty()) return;
  engine::Input& input = GetRuntime().Service<engine::Input>();
  if (input.GetButtonDown("Fire1")) ++CamIndex;
  if (input.GetButtonDown("Fire2")) --CamIndex;
  const int count = static_cast<int>(CameraVector.size());
  CamIndex = ((CamIndex % count) + count) % count;
  GetTransform().SetPosition(CameraVector[CamIndex]);
}

}  // namespace sniper
