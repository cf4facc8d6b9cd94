#include "gameplay/button_hint.h"

#include <cmath>

#include "camera/camera_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/player_controller.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "spine/framework.h"

namespace {
constexpr float kHintTurnTime = 0.5f;
}  // namespace

namespace sniper {

bool ButtonHint::ONCLICK() {
  // Outline may change the list (a target leaving it), so walk a copy.
  const auto humans = HumanBehaviour::Humans;
  CameraBehaviour* camera = Framework::Camera();
  engine::Transform* raw = camera != nullptr ? camera->GetRawCameraTransform() : nullptr;
  HumanBehaviour* nearest = nullptr;
  float nearestCos = -2;
  for (const auto& human : humans) {
    if (!human || !human->GetEntity().IsActiveInHierarchy() || !human->IsLife()) continue;
    human->Outline(true);
    if (raw == nullptr) continue;
    const engine::Vec3 to = human->GetHipsPosition() - raw->GetPosition();
    const float length = glm::length(to);
    if (!(length > 0)) continue;
    // The nearest by the turn it takes from where the view looks now.
    const float cosine = glm::dot(raw->Forward(), to / length);
    if (cosine > nearestCos) {
      nearestCos = cosine;
      nearest = human.Get();
    }
  }
  if (nearest != nullptr) PlayerController::TurnTowards(nearest->GetHipsPosition(), kHintTurnTime);
  return true;
}

}  // namespace sniper
