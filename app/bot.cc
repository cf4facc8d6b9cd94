#include "app/bot.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/options.h"
#include "camera/camera_behaviour.h"
#include "camera/field_of_view_behaviour.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "framework/declare.h"
#include "framework/screen_behaviour.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/player_controller.h"
#include "input/touch_interface.h"
#include "input/user_interface.h"
#include "platform/core/entity.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/ui_system.h"
#include "spine/framework.h"

namespace longshot {
namespace {

constexpr float kRadToDeg = 57.29577951308232f;
// Close enough to fire: well inside any hips collider at the zoomed view.
constexpr float kAimedDegrees = 0.05f;
// Below this the aim is left alone (smaller than any useful drag).
constexpr float kDragDegrees = 0.01f;
constexpr int kStuckFrames = 20;

float Wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

int LayerBit(int layer) {
  return layer >= 0 && layer < 32 ? 1 << layer : 0;
}

engine::Transform* RawCamera(CameraBehaviour* camera) {
  return camera != nullptr ? camera->GetRawCameraTransform() : nullptr;
}

// The screen point the shot is cast through: the centre in whole pixels.
engine::Vec2 ShotPoint(engine::Runtime& runtime) {
  auto& screen = runtime.Service<engine::Screen>();
  return {static_cast<float>(screen.Width() / 2), static_cast<float>(screen.Height() / 2)};
}

// Local Euler angles (pitch, yaw) of the raw camera that point its forward axis at `world`.
engine::Vec2 AnglesTowards(engine::Transform& raw, engine::Vec3 world) {
  engine::Vec3 d = world - raw.GetPosition();
  if (engine::Transform* parent = raw.GetParent()) d = parent->InverseTransformDirection(d);
  float length = glm::length(d);
  if (length <= 1e-6f) return {0, 0};
  d /= length;
  float pitch = -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * kRadToDeg;
  float yaw = std::atan2(d.x, d.z) * kRadToDeg;
  return {pitch, yaw};
}

void CollectButtons(engine::Entity& entity, std::vector<engine::Button*>& out) {
  for (engine::Button* b : entity.GetComponentsInChildren<engine::Button>(false)) out.push_back(b);
}

}  // namespace

std::optional<BotPlan> ParseBotPlan(const std::string& text) {
  if (text == "perfect") return BotPlan{BotStrategy::Perfect, 1};
  if (text == "miss") return BotPlan{BotStrategy::Miss, 0};
  if (text.rfind("mixed:", 0) != 0) return std::nullopt;
  double p = -1;
  if (!ParseNumber(std::string_view(text).substr(6), p) || !(p >= 0 && p <= 1)) return std::nullopt;
  return BotPlan{BotStrategy::Mixed, p};
}

Bot::Bot(engine::Runtime& runtime) : runtime_(runtime) {}

void Bot::Configure(BotPlan plan, std::optional<uint64_t> seed) {
  plan_ = plan;
  if (seed) random_.Seed(*seed);
  configured_ = true;
  state_ = State::Idle;
  frames_ = 0;
}

void Bot::ReadInput(engine::Runtime&) {
  if (!configured_) return;
  ++frames_;
  switch (state_) {
    case State::Idle:
      Idle();
      break;
    case State::Raising:
      Raising();
      break;
    case State::Aiming:
      Aiming();
      break;
    case State::Restarting:
      Restarting();
      break;
    case State::AfterRestart:
      if (!InterfaceEventListener::IsFailed() || frames_ > kRestartRetryFrames) {
        state_ = State::Idle;
        frames_ = 0;
      }
      break;
  }
}

void Bot::Idle() {
  if (!UserInterface::active) return;
  if (InterfaceEventListener::IsFailed()) {
    if (++failedFrames_ < kReadFailureFrames) return;
    if (auto point = RestartButtonPoint()) {
      failedFrames_ = 0;
      mouse_ = *point;
      runtime_.Service<engine::Input>().PressMouse(0, mouse_);
      pressed_ = true;
      state_ = State::Restarting;
      frames_ = 0;
    }
    return;
  }
  failedFrames_ = 0;
  if (InterfaceEventListener::IsSuccess()) return;
  if (PlayerController::This.Get() == nullptr || !HumanBehaviour::IsLifes() ||
      PlayerBehaviour::Lifes() <= 0)
    return;
  if (!RigAtRest()) return;
  StartShot();
}

bool Bot::StartShot() {
  auto point = FreePressPoint();
  if (!point) return false;
  aimed_ = plan_.strategy == BotStrategy::Perfect ||
           (plan_.strategy == BotStrategy::Mixed && random_.Value() < plan_.hitProbability);
  target_ = nullptr;
  mouse_ = *point;
  runtime_.Service<engine::Input>().PressMouse(0, mouse_);
  pressed_ = true;
  state_ = State::Raising;
  frames_ = 0;
  stuckFrames_ = 0;
  awaySign_ = 1;
  return true;
}

void Bot::Raising() {
  PlayerController* controller = PlayerController::This.Get();
  tagTouch* slot = TouchInterface::GetTouch(0);
  bool taken = controller != nullptr && slot != nullptr && slot->Is(controller);
  if (!taken) {
    // The press was refused (or lost behind the gate): lift the finger and look again.
    if (frames_ > 3) {
      runtime_.Service<engine::Input>().ReleaseMouse(0, mouse_);
      pressed_ = false;
      state_ = State::Idle;
      frames_ = 0;
    }
    return;
  }
  CameraBehaviour* camera = Framework::Camera();
  engine::Camera* lens = camera != nullptr ? camera->Get() : nullptr;
  bool zoomed = lens != nullptr && lens->GetFieldOfView() <= controller->rangeZoom.min + 0.01f;
  if ((zoomed && RigAtRest()) || frames_ > kPressTimeoutFrames) {
    state_ = State::Aiming;
    frames_ = 0;
    if (engine::Transform* raw = RawCamera(camera)) lastAngles_ = raw->GetLocalEulerAngles();
  }
}

void Bot::Aiming() {
  PlayerController* controller = PlayerController::This.Get();
  tagTouch* slot = TouchInterface::GetTouch(0);
  if (controller == nullptr || slot == nullptr || !slot->Is(controller) ||
      InterfaceEventListener::IsFailed()) {
    Release();
    return;
  }
  CameraBehaviour* camera = Framework::Camera();
  engine::Transform* raw = RawCamera(camera);
  if (raw == nullptr) {
    Release();
    return;
  }
  engine::Vec3 angles = raw->GetLocalEulerAngles();
  bool moved = glm::length(engine::Vec3(Wrap180(angles.x - lastAngles_.x),
                                        Wrap180(angles.y - lastAngles_.y), 0)) > 1e-4f;
  stuckFrames_ = moved || controller->IsEnabled() ? 0 : stuckFrames_ + 1;
  lastAngles_ = angles;

  if (aimed_) {
    HumanBehaviour* target = target_.Get();
    if (target == nullptr || !target->IsLife() || !target->IsActive()) {
      target = ChooseTarget();
      target_ = target;
    }
    if (target == nullptr) {
      Release();
      return;
    }
    AimAt(*target);
  } else {
    AimAway();
  }
}

void Bot::AimAt(HumanBehaviour& target) {
  PlayerController* controller = PlayerController::This.Get();
  engine::Transform* raw = RawCamera(Framework::Camera());
  engine::Vec3 angles = raw->GetLocalEulerAngles();
  engine::Vec2 want = AnglesTowards(*raw, target.GetHipsPosition());
  engine::Vec2 delta(Wrap180(want.x - angles.x), Wrap180(want.y - angles.y));
  float error = glm::length(delta);
  bool settled = !controller->IsEnabled();

  bool anything = false;
  HumanBehaviour* under = settled ? UnderCrosshair(anything) : nullptr;
  if (under == &target &&
      (error < kAimedDegrees || stuckFrames_ > kStuckFrames || frames_ > kAimTimeoutFrames)) {
    Release();
    return;
  }
  if (frames_ > 2 * kAimTimeoutFrames) {
    // The target cannot be reached from here (outside the boundary, behind cover).
    Release();
    return;
  }
  if (error < kDragDegrees) return;
  // Degrees of turn per pixel of drag, as the controller weighs it now.
  float k = controller->GetCameraMoveWeight() * ScreenBehaviour::GetScreenSize();
  if (k <= 0) return;
  // Dragging right turns right; dragging up turns up (a smaller pitch).
  Drag({delta.y / k, -delta.x / k});
}

void Bot::AimAway() {
  PlayerController* controller = PlayerController::This.Get();
  bool settled = !controller->IsEnabled();
  bool anything = false;
  HumanBehaviour* under = UnderCrosshair(anything);
  if (settled && !anything) {
    Release();
    return;
  }
  if (settled && under == nullptr && (stuckFrames_ > kStuckFrames || frames_ > kAimTimeoutFrames)) {
    Release();  // only scenery in reach: still a miss
    return;
  }
  if (frames_ > 3 * kAimTimeoutFrames) {
    Release();
    return;
  }
  // Up towards the sky; sideways once the boundary stops the view.
  if (stuckFrames_ > kStuckFrames) {
    if (stuckFrames_ > 4 * kStuckFrames) {
      awaySign_ = -awaySign_;
      stuckFrames_ = kStuckFrames + 1;
    }
    Drag({awaySign_ * kMaxStepPixels, 0});
  } else {
    Drag({0, kMaxStepPixels});
  }
}

void Bot::Drag(engine::Vec2 pixels) {
  float length = glm::length(pixels);
  if (length > kMaxStepPixels) pixels *= kMaxStepPixels / length;
  mouse_ += pixels;
  runtime_.Service<engine::Input>().MoveMouse(mouse_);
}

void Bot::Release() {
  runtime_.Service<engine::Input>().ReleaseMouse(0, mouse_);
  pressed_ = false;
  ++shots_;
  if (aimed_) ++aimedShots_;
  target_ = nullptr;
  state_ = State::Idle;
  frames_ = 0;
}

void Bot::Restarting() {
  runtime_.Service<engine::Input>().ReleaseMouse(0, mouse_);
  pressed_ = false;
  ++restartTaps_;
  state_ = State::AfterRestart;
  frames_ = 0;
}

HumanBehaviour* Bot::ChooseTarget() {
  engine::Transform* raw = RawCamera(Framework::Camera());
  if (raw == nullptr) return nullptr;
  engine::Vec3 angles = raw->GetLocalEulerAngles();
  CameraBehaviour* camera = Framework::Camera();
  const float reach = camera != nullptr ? camera->Distance() : 0;
  const int mask = LayerBit(LAYER::FIELD) | LayerBit(LAYER::TARGET);
  // The nearest turn away; a target in plain sight before one behind cover.
  HumanBehaviour* best = nullptr;
  float bestTurn = 0;
  bool bestInSight = false;
  for (const engine::Ref<HumanBehaviour>& ref : HumanBehaviour::Humans) {
    HumanBehaviour* h = ref.Get();
    if (h == nullptr || !h->IsLife() || !h->IsActive()) continue;
    engine::Vec3 hips = h->GetHipsPosition();
    engine::Vec2 want = AnglesTowards(*raw, hips);
    float turn = glm::length(engine::Vec2(Wrap180(want.x - angles.x), Wrap180(want.y - angles.y)));
    engine::RaycastHit hit;
    bool inSight = engine::Physics::Raycast(
                       runtime_, engine::Ray(raw->GetPosition(), hips - raw->GetPosition()), reach,
                       engine::LayerMask{static_cast<uint32_t>(mask)}, hit) &&
                   hit.collider != nullptr &&
                   hit.collider->GetEntity().GetComponentInParent<HumanBehaviour>() == h;
    if (best == nullptr || inSight > bestInSight || (inSight == bestInSight && turn < bestTurn)) {
      best = h;
      bestTurn = turn;
      bestInSight = inSight;
    }
  }
  return best;
}

HumanBehaviour* Bot::UnderCrosshair(bool& anything) {
  anything = false;
  CameraBehaviour* camera = Framework::Camera();
  if (camera == nullptr || camera->Get() == nullptr) return nullptr;
  const int mask = LayerBit(LAYER::FIELD) | LayerBit(LAYER::TARGET);
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(runtime_, camera->GetRay(ShotPoint(runtime_)), camera->Distance(),
                                engine::LayerMask{static_cast<uint32_t>(mask)}, hit))
    return nullptr;
  anything = true;
  if (hit.collider == nullptr) return nullptr;
  return hit.collider->GetEntity().GetComponentInParent<HumanBehaviour>();
}

bool Bot::RigAtRest() {
  PlayerController* controller = PlayerController::This.Get();
  if (controller != nullptr && controller->IsEnabled()) return false;
  CameraBehaviour* camera = Framework::Camera();
  if (camera == nullptr) return false;
  engine::Entity& rig = camera->GetEntity();
  for (auto* f : rig.GetComponentsInChildren<FieldOfViewBehaviour>(false))
    if (f->IsAction()) return false;
  for (auto* t : rig.GetComponentsInChildren<TranslateBehaviour>(false))
    if (t->IsAction()) return false;
  for (auto* r : rig.GetComponentsInChildren<RotationBehaviour>(false))
    if (r->IsAction()) return false;
  return true;
}

std::optional<engine::Vec2> Bot::FreePressPoint() {
  auto& screen = runtime_.Service<engine::Screen>();
  const float w = static_cast<float>(screen.Width());
  const float h = static_cast<float>(screen.Height());
  static constexpr std::array<float, 5> kFractions = {0.5f, 0.4f, 0.6f, 0.3f, 0.7f};
  std::vector<engine::RaycastResult> hits;
  for (float fy : kFractions) {
    for (float fx : kFractions) {
      engine::Vec2 p(std::round(w * fx), std::round(h * fy));
      hits.clear();
      engine::UiSystem::Of(runtime_).RaycastAll(p, hits);
      if (hits.empty()) return p;
    }
  }
  return std::nullopt;
}

std::optional<engine::Vec2> Bot::RestartButtonPoint() {
  std::vector<engine::Button*> buttons;
  auto& scenes = runtime_.Scenes();
  for (int i = 0; i < scenes.SceneCount(); ++i)
    for (engine::Entity* root : scenes.GetSceneAt(i).GetRootEntities())
      CollectButtons(*root, buttons);
  for (engine::Entity* root : scenes.PersistentScene().GetRootEntities())
    CollectButtons(*root, buttons);
  for (engine::Button* button : buttons) {
    engine::Entity& entity = button->GetEntity();
    if (entity.GetName() != "Restart") continue;
    engine::RectTransform* rect = entity.GetTransform().AsRect();
    engine::Canvas* canvas = entity.GetComponentInParent<engine::Canvas>();
    if (rect == nullptr || canvas == nullptr || canvas->GetRootCanvas() == nullptr) continue;
    engine::Vec2 centre = rect->GetRect().Center();
    engine::Vec3 world = rect->TransformPoint(engine::Vec3(centre, 0));
    engine::Vec3 screen = canvas->GetRootCanvas()->WorldToScreenPoint(world);
    engine::Vec2 point(screen.x, screen.y);
    // Only where a finger there would really reach the button.
    std::vector<engine::RaycastResult> hits;
    engine::UiSystem::Of(runtime_).RaycastAll(point, hits);
    if (hits.empty()) continue;
    for (engine::Entity* e = hits.front().entity.Get(); e != nullptr;
         e = e->GetTransform().GetParent() ? &e->GetTransform().GetParent()->GetEntity() : nullptr)
      if (e == &entity) return point;
  }
  return std::nullopt;
}

}  // namespace longshot
