#include "gameplay/cam.h"

#include "platform/core/fields.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"

void Cam::Fields(engine::FieldVisitor& visit) {
  visit("CamIndex", CamIndex);
  visit("CameraVector", CameraVector);
}

void Cam::OnUpdate() {
  engine::Input& input = GetRuntime().Service<engine::Input>();
  if (input.GetButtonDown("Fire1")) ++CamIndex;
  if (input.GetButtonDown("Fire2")) --CamIndex;
  if (CameraVector.empty()) return;
  const int count = static_cast<int>(CameraVector.size());
  // An authored index beyond the list wraps like one stepped past its end.
  if (CamIndex >= count) CamIndex = 0;
  if (CamIndex < 0) CamIndex = count - 1;
  GetTransform().SetPosition(CameraVector[CamIndex]);
}
