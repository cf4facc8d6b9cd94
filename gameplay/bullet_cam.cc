/*
 * Runs the bullet camera in two phases. Begin sets up the bullet, a second camera and the
 * slow-down; OnUpdate advances first the flight, then the hold; Finish undoes the setup. Place
 * derives every position from flight_ and holdElapsed_, so it runs after they change. Finish goes
 * through Arrive first, so the arrive callback comes before the end callback on a skip or a
 * destroy too. Outside a moment the component disables itself.
 */
#include "gameplay/bullet_cam.h"

#include <algorithm>
#include <string>
#include <utility>

#include "camera/camera_behaviour.h"
#include "framework/application_behaviour.h"
#include "framework/c_time.h"
#include "framework/library.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/value.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "spine/framework.h"

namespace sniper {

namespace {

constexpr const char* kBulletTemplate = "Prefabs/Bullet";
// Real seconds the camera takes from riding the bullet to its hold.
constexpr float kSwingTime = 0.35f;

// Null before the application root exists or while it has no CTime; Begin and Finish then write
// the runtime's timeScale directly.
CTime* TimeService() {
  if (!ApplicationBehaviourBase::This) return nullptr;
  return ApplicationBehaviourBase::This->Time.Get();
}

// Eases with zero slope at both ends, so the swing starts and stops gently: 0.25 gives 0.0625 *
// 2.5 = 0.156, 0.5 gives 0.5. The clamp keeps the result at 1 once the swing time has passed.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

bool Tapped(engine::Runtime& rt) {
  auto& input = rt.Service<engine::Input>();
  if (input.GetMouseButtonDown(0)) return true;
  // Only a touch that begins in this frame counts, so a finger already resting on the screen does
  // not skip.
  for (const engine::Touch& touch : input.Touches())
    if (touch.phase == engine::TouchPhase::Began) return true;
  return false;
}

}  // namespace

void BulletCam::Fields(engine::FieldVisitor& visit) {
  visit("fTimeScale", fTimeScale);
  visit("fEaseTime", fEaseTime);
  visit("fFlightTime", fFlightTime);
  visit("fHoldTime", fHoldTime);
  visit("fBehind", fBehind);
  visit("fSide", fSide);
  visit("fAbove", fAbove);
  visit("fHoldBack", fHoldBack);
  visit("fHoldSide", fHoldSide);
  visit("fFieldOfView", fFieldOfView);
}

void BulletCam::OnCreate() {
  This = this;
}

void BulletCam::OnDestroy() {
  // Destruction in mid-moment still restores the main view and the time scale and runs the
  // callbacks that are left.
  if (running_) Finish();
  if (This.Get() == this) This = nullptr;
}

void BulletCam::OnStart() {
  // Begin may have run before the first frame; the check keeps that moment from being switched
  // off.
  if (!running_) SetEnabled(false);
}

bool BulletCam::Running() {
  BulletCam* cam = This.Get();
  return cam != nullptr && cam->running_;
}

void BulletCam::Skip() {
  BulletCam* cam = This.Get();
  if (cam == nullptr || !cam->running_) return;
  engine::Log::Info("BulletCam: skipped");
  cam->Finish();
}

engine::Camera* BulletCam::View() const {
  return view_ ? view_->GetComponent<engine::Camera>() : nullptr;
}

engine::Vec3 BulletCam::Struck() const {
  engine::Transform* t = target_.Get();
  // Once the target is gone, the last point Place computed stands in for it.
  return t != nullptr ? t->TransformPoint(local_) : lastStruck_;
}

bool BulletCam::Begin(engine::Vec3 muzzle, engine::Transform& target, engine::Vec3 struck,
                      std::function<void()> arrive, std::function<void()> end) {
  if (running_) return false;
  CameraBehaviour* rig = Framework::Camera();
  engine::Camera* main = rig != nullptr ? rig->Get() : nullptr;
  if (main == nullptr) return false;
  // Content without a bullet to follow has no moment: the kill lands at once.
  engine::Transform* bullet = LibraryBase::Create(kBulletTemplate);
  // This is the last check that can fail, and no member has been changed yet, so a false result
  // leaves nothing to undo.
  if (bullet == nullptr) return false;
  bullet_ = &bullet->GetEntity();
  running_ = true;
  arrived_ = false;
  elapsed_ = 0;
  flight_ = 0;
  holdElapsed_ = 0;
  muzzle_ = muzzle;
  target_ = &target;
  // Kept in the target's own space so that Struck can follow the target as it moves or turns.
  local_ = target.InverseTransformPoint(struck);
  lastStruck_ = struck;
  // A muzzle practically on the struck point has no direction to normalize, so the Z axis is used.
  direction_ = glm::length(struck - muzzle) > 1e-4f ? glm::normalize(struck - muzzle)
                                                    : engine::Vec3(0, 0, 1);
  arrive_ = std::move(arrive);
  end_ = std::move(end);

  // The main view draws nothing while the bullet's camera, drawn after it, shows the scene.
  main_ = main;
  // Saved before the mask is cleared below; Finish puts back exactly these bits.
  mainMask_ = main->GetCullingMask().bits;
  view_ = engine::Entity::Create("BulletCam");
  auto* camera = view_->AddComponent<engine::Camera>();
  camera->SetFieldOfView(fFieldOfView);
  camera->SetDepth(main->GetDepth() + 1);
  camera->SetClearFlags(main->GetClearFlags());
  camera->SetBackgroundColor(main->GetBackgroundColor());
  camera->SetCullingMask(main->GetCullingMask());
  camera->SetNearClipPlane(0.02f);
  camera->SetFarClipPlane(std::max(main->GetFarClipPlane(), 200.0f));
  main->SetCullingMask(engine::LayerMask{0});

  // Finish passes the same value, this component, to OFF, so the two calls must stay paired.
  if (CTime* time = TimeService())
    time->ON(engine::Value::Of(this), fTimeScale, fEaseTime);
  else
    GetRuntime().GetTime().timeScale = fTimeScale;
  engine::Log::Info("BulletCam: the last kill, followed from the muzzle, at " +
                    std::to_string(GetRuntime().GetTime().unscaledTime) + " s");
  SetEnabled(true);
  // Places the view at once, which also gives rideAt_ a value even if the flight ends on the first
  // update.
  Place();
  return true;
}

void BulletCam::OnUpdate() {
  if (!running_) {
    SetEnabled(false);
    return;
  }
  engine::Runtime& rt = GetRuntime();
  // elapsed_ is still 0 on the first update, so a press from the frame that began the moment
  // cannot also skip it.
  if (elapsed_ > 0 && Tapped(rt)) {
    Skip();
    return;
  }
  const engine::Time& time = rt.GetTime();
  elapsed_ += time.unscaledDeltaTime;
  if (!arrived_) {
    // deltaTime is scaled: at 0.2, a real frame of 0.02 s is 0.004 game seconds and adds 0.004 /
    // 0.2 = 0.02, so the flight takes about 50 such frames. A flight time of zero or less arrives
    // at once and avoids the division.
    flight_ = fFlightTime > 0 ? std::min(1.0f, flight_ + time.deltaTime / fFlightTime) : 1;
    if (flight_ >= 1) Arrive();
  } else {
    holdElapsed_ += time.unscaledDeltaTime;
  }
  // The arrive callback may have ended the moment through Skip, and the view and bullet are then
  // already released.
  if (!running_) return;
  Place();
  if (arrived_ && holdElapsed_ >= fHoldTime) Finish();
}

void BulletCam::Place() {
  const engine::Vec3 struck = Struck();
  lastStruck_ = struck;
  const engine::Vec3 bulletAt = muzzle_ + (struck - muzzle_) * flight_;
  // A shot along +Z gives +X as its side. A vertical shot gives a zero vector, hence the fixed
  // axis on the next line.
  engine::Vec3 side = glm::cross(engine::Vec3(0, 1, 0), direction_);
  side = glm::length(side) > 1e-4f ? glm::normalize(side) : engine::Vec3(1, 0, 0);
  if (engine::Entity* bullet = bullet_.Get()) {
    engine::Transform& t = bullet->GetTransform();
    t.SetPosition(bulletAt);
    t.LookAt(bulletAt + direction_);
    bullet->SetActive(!arrived_);
  }
  engine::Entity* view = view_.Get();
  if (view == nullptr) return;
  engine::Transform& t = view->GetTransform();
  const engine::Vec3 ride =
      bulletAt - direction_ * fBehind + side * fSide + engine::Vec3(0, fAbove, 0);
  if (!arrived_) {
    // The last riding position is kept as the start of the swing to the hold.
    rideAt_ = ride;
    t.SetPosition(ride);
    t.LookAt(bulletAt + direction_ * 8.0f);
    return;
  }
  const engine::Vec3 hold =
      struck - direction_ * fHoldBack + side * fHoldSide + engine::Vec3(0, 0.35f, 0);
  // Half way through the swing, at 0.175 s, k is 0.5; from 0.35 s on the camera rests at the hold
  // point.
  const float k = Smooth(holdElapsed_ / kSwingTime);
  t.SetPosition(rideAt_ + (hold - rideAt_) * k);
  // The aim sinks by up to 0.3 as k grows, following the fall.
  t.LookAt(struck + engine::Vec3(0, -0.3f * k, 0));
}

void BulletCam::Arrive() {
  if (arrived_) return;
  arrived_ = true;
  flight_ = 1;
  // The member is emptied before the call, so the callback cannot run a second time.
  if (auto arrive = std::exchange(arrive_, nullptr)) arrive();
}

void BulletCam::Finish() {
  if (!running_) return;
  // Delivers the kill when the moment ends during the flight; after an arrival it returns at once.
  Arrive();
  running_ = false;
  if (engine::Camera* main = main_.Get()) main->SetCullingMask(engine::LayerMask{mainMask_});
  main_ = nullptr;
  if (engine::Entity* view = view_.Get()) GetRuntime().Destroy(view);
  if (engine::Entity* bullet = bullet_.Get()) GetRuntime().Destroy(bullet);
  view_ = nullptr;
  bullet_ = nullptr;
  target_ = nullptr;
  if (CTime* time = TimeService())
    time->OFF(engine::Value::Of(this));
  else
    GetRuntime().GetTime().timeScale = 1;
  SetEnabled(false);
  // Runs last, after the state is cleared and the component disabled, so the callback may call
  // Begin again without its new moment being undone here.
  if (auto end = std::exchange(end_, nullptr)) end();
}

void RegisterBulletCamComponents(engine::TypeRegistry& types) {
  types.Register<BulletCam>("BulletCam");
}

}  // namespace sniper
