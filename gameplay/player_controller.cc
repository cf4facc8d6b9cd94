/*
 * Turns touches into scoped aiming and one ray-cast shot per press. A press that passes the checks
 * in ONTOUCHDOWN raises the scope and claims the touch; drags start short tweens of the raw
 * camera's angles, which OnUpdate plays; the release lowers the scope or shoots. Both endings go
 * through ReadyPose, which restores the idle view and queues funcClearCheck to decide between win,
 * loss and playing on. The enabled flag means an aim tween is running, and pre_rotation carries
 * the aim from one press to the next.
 */
#include "gameplay/player_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "camera/camera_behaviour.h"
#include "camera/canvas_behaviour.h"
#include "camera/field_of_view_behaviour.h"
#include "camera/rotation_behaviour.h"
#include "camera/translate_behaviour.h"
#include "camera/vibrate_behaviour.h"
#include "framework/bgsound_behaviour.h"
#include "framework/config.h"
#include "framework/effect.h"
#include "framework/library.h"
#include "framework/message_queue.h"
#include "framework/screen_behaviour.h"
#include "framework/sound.h"
#include "gameplay/bullet_cam.h"
#include "gameplay/bullet_material_behaviour.h"
#include "gameplay/bystander_behaviour.h"
#include "gameplay/game_behaviour.h"
#include "gameplay/game_text.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/humanoid_node.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/kit_dialogs.h"
#include "gameplay/player_behaviour.h"
#include "gameplay/preview_behaviour.h"
#include "gameplay/shot_feedback.h"
#include "gameplay/stage_behaviour.h"
#include "gameplay/stage_score.h"
#include "input/user_interface.h"
#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/device/device_info.h"
#include "platform/device/screen.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/sdk/analytics.h"
#include "platform/ui/graphic_raycaster.h"
#include "spine/framework.h"
#include "spine/main_ui.h"

namespace sniper {

namespace {

constexpr float kZoomInTime = 0.2f;
// Shared by the whole return to the ready view: the zoom out and the turn take this long, and
// input, the clear check and a delayed gun wait for it.
constexpr float kReadyPoseTime = 0.5f;
constexpr float kAimTweenTime = 0.1f;
constexpr float kAlertTime = 2;
constexpr float kMinCameraMoveWeight = 0.05f;
constexpr float kShotShake = 0.5f;
constexpr float kShortestDragTime = 1.0f / 120;
constexpr const char* kFleshSound = "Sounds/Impact_Flesh";
constexpr const char* kScenerySound = "Sounds/Impact_Scenery";
constexpr const char* kKillSting = "Sounds/Kill";
// Where the bullet the bullet cam follows leaves from, along the shot from the eye.
constexpr float kMuzzleAhead = 0.6f;

// Brings an angle into [-180, 180). For 350, fmod(530, 360) is 170 and the result -10. For -190,
// fmod keeps the sign and gives -10, so 360 is added and the result is 170.
float Wrap180(float degrees) {
  degrees = std::fmod(degrees + 180.0f, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees - 180.0f;
}

// q and -q are the same rotation.
bool IsIdentity(engine::Quat q) {
  // For a unit quaternion w is the cosine of half the turn, so turns below roughly 0.11 degrees
  // count as none.
  return std::abs(q.w) > 0.9999995f;
}

engine::Entity* RawCameraEntity(CameraBehaviour* camera) {
  engine::Transform* raw = camera != nullptr ? camera->GetRawCameraTransform() : nullptr;
  return raw != nullptr ? &raw->GetEntity() : nullptr;
}

engine::Vec2 ScreenCentre() {
  auto& screen = engine::Runtime::Current().Service<engine::Screen>();
  return {screen.Width() / 2.0f, screen.Height() / 2.0f};
}

int LayerBit(int layer) {
  // A negative layer adds no bit, so it simply drops out of a combined mask.
  return layer >= 0 ? LibraryBase::Shift(layer) : 0;
}

void SendStageFail() {
  engine::Runtime::Current().Service<engine::Analytics>().SendProgression(
      engine::ProgressionStatus::Fail, "Stage " + std::to_string(GameBehaviour::GetStageNumber()));
}

// The stage is lost at once: its Fail as the rules send it, and the bystander record apart.
void BystanderStruck(BystanderBehaviour& bystander, engine::Vec3 point) {
  bystander.Hit();
  EffectBase::ON(point, "Impact");
  Sound::ON(kFleshSound, 1, 0);
  Sound::ON("Sounds/Fail", 1, 0);
  if (Config::IsVibrate()) PlayerController::VibrateDevice();
  // Marks the stage failed, which makes the clear check queued after this shot return without a
  // second verdict.
  InterfaceEventListener::FailedBy(GameText::Get("fail.bystander"));
  SendStageFail();
  engine::Runtime::Current().Service<engine::Analytics>().SendProgression(
      engine::ProgressionStatus::Bystander,
      "Stage " + std::to_string(GameBehaviour::GetStageNumber()));
}

void MissFeedback() {
  InterfaceEventListener::Alert(GameText::Pick("alert.miss"));
  if (Config::IsVibrate()) PlayerController::VibrateDevice();
}

}  // namespace

void PlayerController::Fields(engine::FieldVisitor& visit) {
  visit("m_bgsound", m_bgsound);
  visit("rangeZoom", rangeZoom);
  visit("fCameraMoveWeight", fCameraMoveWeight);
  visit("fDragScale", fDragScale);
  visit("fAccelSlowSpeed", fAccelSlowSpeed);
  visit("fAccelFastSpeed", fAccelFastSpeed);
  visit("fAccelMax", fAccelMax);
  visit("fLowerBand", fLowerBand);
  visit("fStageClearDelay", fStageClearDelay);
  visit("fKillHoldTime", fKillHoldTime);
  visit("vStart", vStart);
  visit("vEnd", vEnd);
  visit("fLerp", fLerp);
  visit("fSpeed", fSpeed);
  visit("pre_rotation", pre_rotation);
}

void PlayerController::OnCreate() {
  TouchBehaviour::OnCreate();
  This = this;
  m_bgsound = GetEntity().GetComponent<BgsoundBehaviour>();
}

void PlayerController::OnDestroy() {
  TouchBehaviour::OnDestroy();
  // Another controller may have registered since; only the one still in This clears it.
  if (This.Get() == this) This = nullptr;
}

void PlayerController::OnStart() {
  if (Config::IsBgsound()) {
    if (BgsoundBehaviour* music = m_bgsound.Get()) music->Play();
  }
  // An aim tween asked for before the first frame keeps running.
  if (fLerp >= 1) SetEnabled(false);
}

void PlayerController::OnUpdate() {
  CameraBehaviour* camera = Framework::Camera();
  engine::Transform* raw = camera != nullptr ? camera->GetRawCameraTransform() : nullptr;
  // A tween of no duration ends at its first step rather than never.
  fLerp = fSpeed > 0 ? fLerp + GetRuntime().GetTime().deltaTime * fSpeed : 1;
  if (raw != nullptr) {
    // The last step usually overshoots. With a tween of 0.1 s fSpeed is 10, and frames of 0.04 s
    // add 0.4 each, so the third reaches 1.2 and is clamped to land exactly on vEnd.
    float t = std::clamp(fLerp, 0.0f, 1.0f);
    raw->SetLocalEulerAngles(vStart + (vEnd - vStart) * t);
  }
  if (fLerp >= 1) SetEnabled(false);
}

engine::Vec3 PlayerController::AimBase(engine::Vec3 current) const {
  // A drag that arrives while the last one is still being followed builds on where that one
  // goes, not on where the view has got to: otherwise every event of a steady drag would give
  // away the part of the last one not yet travelled, and how far a stroke turns the view would
  // depend on how many events it came in. The end is taken on the same turn as the current
  // angles, which read back in [0, 360).
  if (!IsEnabled() || fLerp >= 1) return current;
  // If vEnd is 362 and the view reads back as 1, the difference of 361 wraps to 1 and the base
  // becomes 2, not 362.
  const engine::Vec3 ahead = vEnd - current;
  return current + engine::Vec3(Wrap180(ahead.x), Wrap180(ahead.y), Wrap180(ahead.z));
}

// Replaces any running tween, starting from the angles as they read now. The run is plainly
// linear, so the target must lie on the same turn as that reading: from 350 to 370 moves 20
// degrees, while 350 to 10 would sweep back through 340. ONDRAG meets this by building its target
// on AimBase.
void PlayerController::ON(engine::Vec3 angle, float time) {
  CameraBehaviour* camera = Framework::Camera();
  engine::Transform* raw = camera != nullptr ? camera->GetRawCameraTransform() : nullptr;
  vStart = raw != nullptr ? raw->GetLocalEulerAngles() : engine::Vec3(0);
  vEnd = angle;
  fLerp = 0;
  fSpeed = time > 0 ? 1 / time : 0;
  SetEnabled(true);
}

// Returns the first UI entity the raycaster reports at the point. Null also covers a missing
// canvas or raycaster, so a press then counts as being off the interface.
engine::Entity* PlayerController::Pick(engine::Vec2 point) {
  CanvasBehaviour* canvas = MainUI::Canvas();
  engine::GraphicRaycaster* raycaster = canvas != nullptr ? canvas->GraphicRaycaster() : nullptr;
  if (raycaster == nullptr) return nullptr;
  std::vector<engine::RaycastResult> results;
  raycaster->Raycast(point, results);
  return results.empty() ? nullptr : results.front().entity.Get();
}

// Slows the aim as a target nears the screen centre, which makes fine corrections easier. The
// human whose hips are nearest the centre decides, through the minimum. With s at 1, a distance of
// 90 gives sqrt(0.09) = 0.3 and one of 10 gives 0.1, as long as fCameraMoveWeight is not smaller.
float PlayerController::GetCameraMoveWeight() {
  float weight = fCameraMoveWeight;
  CameraBehaviour* camera = Framework::Camera();
  engine::Camera* lens = camera != nullptr ? camera->Get() : nullptr;
  if (lens == nullptr) return LibraryBase::Limit(kMinCameraMoveWeight, fCameraMoveWeight, weight);
  const float s = ScreenBehaviour::GetScreenSize();
  const engine::Vec2 centre = ScreenCentre();
  for (const engine::Ref<HumanBehaviour>& ref : HumanBehaviour::Humans) {
    HumanBehaviour* human = ref.Get();
    if (human == nullptr) continue;
    engine::Vec3 screen = lens->WorldToScreenPoint(human->GetHipsPosition());
    // A point behind the camera projects mirrored, possibly onto the centre;
    // a target behind the player must not slow the aim.
    if (screen.z <= 0) continue;
    float d = glm::length(engine::Vec2(screen) - centre);
    weight = std::min(weight, std::sqrt(d * s / 1000));
  }
  return LibraryBase::Limit(kMinCameraMoveWeight, fCameraMoveWeight, weight);
}

// All refusals come before the view or interface is changed, so a refused press leaves the ready
// pose as it was. Returning true goes with touch->Set, the claim that ONDRAG and ONTOUCHUP check
// through Is before they act.
bool PlayerController::ONTOUCHDOWN(engine::Vec2 point, tagTouch* touch) {
  if (touch == nullptr) return false;
  // While a hit is still being shown through the scope, or the bullet cam runs, the last shot is
  // not over.
  if (holding_ || BulletCam::Running()) return false;
  if (!HumanBehaviour::IsLifes()) return false;
  if (PlayerBehaviour::Lifes() <= 0) return false;
  if (InterfaceEventListener::IsSuccess()) return false;
  if (!IsAllow()) return false;
  if (Pick(point) != nullptr || KitDialogs::TakesTouch(point)) return false;
  if (InterfaceEventListener::IsFailed()) return false;

  CameraBehaviour* camera = Framework::Camera();
  engine::Entity* raw = RawCameraEntity(camera);
  // ReadyPose turned the camera to identity, so this turns it back to where the last press left
  // the aim. After Reset pre_rotation is identity and there is nothing to return to.
  if (!IsIdentity(pre_rotation) && raw != nullptr) {
    if (auto* rotation = raw->GetComponent<RotationBehaviour>())
      rotation->ON(pre_rotation, kZoomInTime);
  }

  InterfaceEventListener::Setting(false);
  InterfaceEventListener::TapToPlay(false);
  if (PreviewBehaviour* preview = InterfaceEventListener::Preview())
    LibraryBase::Active(&preview->GetEntity());
  InterfaceEventListener::PlayView(true);
  InterfaceEventListener::Scope(true);
  InterfaceEventListener::Main(false);
  InterfaceEventListener::Alert(false);
  InterfaceEventListener::Hint(false);

  if (camera != nullptr) {
    if (FieldOfViewBehaviour* fov = camera->FieldOfView()) fov->ON(rangeZoom.min, kZoomInTime);
  }
  touch->Set(this, point);
  // Starts the clock for the first drag. Otherwise its speed would be taken over all the time
  // since the previous stroke and come out far too slow.
  lastDragTime_ = GetRuntime().GetTime().unscaledTime;
  // Only a stroke that begins above the band can lower the scope. One that begins inside it aims
  // and shoots normally, even if it leaves the band and comes back.
  lowerArmed_ = !InLowerBand(point);
  inLowerBand_ = false;
  // The last ready pose may still have this call queued; left in, it would bring the gun back
  // while the scope is up.
  MessageQueue::Cancel(engine::Callback::Of<&PlayerController::funcShowGun>(this));
  PlayerBehaviour::Inactive();

  // Shoot spends no bullets in the tutorial, so the bullet display is switched off there along
  // with the target information.
  const bool tutorial = GameBehaviour::IsTutorial();
  InterfaceEventListener::TargetInfo();
  InterfaceEventListener::TargetInfo(!tutorial);
  InterfaceEventListener::Bullet(!tutorial);
  return true;
}

// Turns one movement of the claimed touch into a new aim tween. True means the drag was handled,
// even when the view does not move because of the lower band or the stage boundary.
bool PlayerController::ONDRAG(engine::Vec2 point, tagTouch* touch) {
  if (touch == nullptr || !touch->Is(this)) return false;
  CameraBehaviour* camera = Framework::Camera();
  if (camera == nullptr || camera->IsAction()) return false;
  if (InterfaceEventListener::IsFailed()) return false;
  engine::Transform* raw = camera->GetRawCameraTransform();
  if (raw == nullptr) return true;

  // Inside the armed band the view holds still, so pulling the finger down to lower the scope does
  // not drag the aim along. lastDragTime_ is left alone as well, so the first movement out of the
  // band is timed over the whole stay.
  inLowerBand_ = lowerArmed_ && InLowerBand(point);
  if (inLowerBand_) return true;

  const float w = GetCameraMoveWeight();
  const float s = ScreenBehaviour::GetScreenSize();
  const engine::Vec2 p = touch->point;
  // The speed over the time since the last movement, so a stroke that pauses between its
  // events counts as slow; a floor keeps two events bunched into one frame from being endless.
  const double now = GetRuntime().GetTime().unscaledTime;
  const float since = std::max(static_cast<float>(now - lastDragTime_), kShortestDragTime);
  lastDragTime_ = now;
  const float gain = DragGain(glm::length(point - p) * s / since);
  const engine::Vec2 drag = (point - p) * (gain * fDragScale * Config::AimSensitivity());
  const engine::Vec3 angles = AimBase(raw->GetLocalEulerAngles());
  // Dragging up reduces the x angle and dragging right increases the y angle. With w 0.5 and s 1,
  // a scaled drag of (20, 10) changes x by -5 and y by +10.
  const engine::Vec3 aim(angles.x - w * drag.y * s, angles.y + w * drag.x * s, angles.z);

  // The camera is turned to the new aim only to read the centre ray it would have there, then put
  // back at once, because ON must start its tween from the view as it stands.
  const engine::Quat before = raw->GetLocalRotation();
  raw->SetLocalEulerAngles(aim);
  const engine::Ray ray = camera->GetRay(ScreenCentre());
  raw->SetLocalRotation(before);

  engine::Collider* boundary = StageBehaviour::Boundary();
  engine::RaycastHit hit;
  // The new aim is followed only if its centre ray meets the boundary collider within the camera's
  // distance. Otherwise a tween already running carries on to its old end.
  if (boundary != nullptr && boundary->Raycast(ray, hit, camera->Distance()))
    ON(aim, kAimTweenTime);
  return true;
}

bool PlayerController::ONTOUCHUP(engine::Vec2 point, tagTouch* touch) {
  if (touch == nullptr || !touch->Is(this)) return false;
  if (InterfaceEventListener::IsFailed()) return false;
  // Tested at the release point itself, not through inLowerBand_, so a release without a drag
  // event just before it is still judged by where the finger was. It must be read before
  // lowerArmed_ is cleared.
  const bool lower = lowerArmed_ && InLowerBand(point);
  lowerArmed_ = false;
  inLowerBand_ = false;
  if (lower)
    Lower();
  else
    Shoot();
  return true;
}

// Drag acceleration: 1 up to the slow speed, fAccelMax from the fast speed on, and a smoothstep
// between, so the gain has no sudden bend at either end. With slow 100, fast 300 and max 3, a
// speed of 200 gives t = 0.5 and a gain of 2.
float PlayerController::DragGain(float referenceSpeed) const {
  // Equal speeds would divide by zero below. The negated comparisons also catch NaN, and in these
  // cases acceleration is simply off.
  if (!(fAccelFastSpeed > fAccelSlowSpeed) || !(fAccelMax > 1)) return 1;
  const float t = std::clamp(
      (referenceSpeed - fAccelSlowSpeed) / (fAccelFastSpeed - fAccelSlowSpeed), 0.0f, 1.0f);
  return 1 + (fAccelMax - 1) * t * t * (3 - 2 * t);
}

bool PlayerController::InLowerBand(engine::Vec2 point) const {
  auto& screen = GetRuntime().Service<engine::Screen>();
  // Screen points run from the bottom.
  return point.y < fLowerBand * static_cast<float>(screen.Height());
}

bool PlayerController::WouldLower() {
  PlayerController* controller = This.Get();
  return controller != nullptr && controller->inLowerBand_;
}

// Turns the view to face a world point and makes that the aim the next press returns to.
void PlayerController::TurnTowards(engine::Vec3 world, float time) {
  PlayerController* controller = This.Get();
  CameraBehaviour* camera = Framework::Camera();
  engine::Transform* raw = camera != nullptr ? camera->GetRawCameraTransform() : nullptr;
  if (controller == nullptr || raw == nullptr) return;
  const engine::Quat before = raw->GetLocalRotation();
  // LookAt serves only to work out the rotation; the old one is restored so that the turn can be
  // animated from it.
  raw->LookAt(world);
  const engine::Quat facing = raw->GetLocalRotation();
  raw->SetLocalRotation(before);
  controller->pre_rotation = facing;
  if (auto* rotation = raw->GetEntity().GetComponent<RotationBehaviour>())
    rotation->ON(facing, time);
  else
    raw->SetLocalRotation(facing);
}

void PlayerController::Lower() {
  CameraBehaviour* camera = Framework::Camera();
  if (engine::Transform* raw = camera != nullptr ? camera->GetRawCameraTransform() : nullptr) {
    // Where a running aim tween was going, not where it has got to.
    if (IsEnabled() && fLerp < 1) raw->SetLocalEulerAngles(vEnd);
    // Must be stored before ReadyPose, which starts turning the camera back to identity.
    pre_rotation = raw->GetLocalRotation();
  }
  engine::Log::Info("PlayerController: the scope was lowered without a shot");
  ReadyPose(false);
}

// Resolves a shot in a fixed order: keep the aim, spend the bullet, cast the ray, give feedback,
// apply the result, then return to the ready pose, at once or after a short hold.
void PlayerController::Shoot() {
  CameraBehaviour* camera = Framework::Camera();
  if (engine::Transform* raw = camera != nullptr ? camera->GetRawCameraTransform() : nullptr)
    pre_rotation = raw->GetLocalRotation();
  // Spent before the bullet display is updated and the clear check queued, so both count this
  // shot.
  if (!GameBehaviour::IsTutorial()) PlayerBehaviour::Fire();

  engine::RaycastHit hit;
  bool struck = false;
  engine::Ray shot;
  if (camera != nullptr && camera->Get() != nullptr) {
    auto& screen = GetRuntime().Service<engine::Screen>();
    const engine::Vec2 centre(static_cast<float>(screen.Width() / 2),
                              static_cast<float>(screen.Height() / 2));
    const int mask = LayerBit(LAYER::FIELD) | LayerBit(LAYER::TARGET);
    shot = camera->GetRay(centre);
    struck = engine::Physics::Raycast(GetRuntime(), shot, camera->Distance(),
                                      engine::LayerMask{static_cast<uint32_t>(mask)}, hit);
  }
  engine::Entity* struckEntity =
      struck && hit.collider != nullptr ? &hit.collider->GetEntity() : nullptr;
  // The collider may belong to a body part, so the human is looked for up its hierarchy. A
  // bystander is considered only when no human is found.
  HumanBehaviour* human =
      struckEntity != nullptr ? struckEntity->GetComponentInParent<HumanBehaviour>() : nullptr;
  BystanderBehaviour* bystander = human == nullptr ? BystanderBehaviour::Of(struckEntity) : nullptr;
  // After the cast: the kick must not move the shot.
  ShotFeedback::ON(human == nullptr  ? ShotOutcome::Miss
                   : human->IsLife() ? ShotOutcome::Kill
                                     : ShotOutcome::Hit,
                   hit.point);

  // Becomes true when the bullet cam takes over the last kill. The cam then receives land as a
  // callback, and the hold through the scope is skipped.
  bool moment = false;
  if (bystander != nullptr) {
    if (bystander->IsLife())
      BystanderStruck(*bystander, hit.point);
    else
      EffectBase::ON(hit.point, "Impact");
  } else if (human != nullptr) {
    if (HumanBehaviour* current = HumanBehaviour::Current()) current->Outline(false);
    if (human->IsLife()) {
      const bool headshot = struckEntity->GetComponentInParent<HumanoidHead>() != nullptr;
      StageScore::Kill(headshot);
      Sound::ON(kKillSting, 0.8f, 0);
      // The kill lands where the bullet strikes, on the part it struck as that part moves.
      engine::Ref<HumanBehaviour> victim = human;
      engine::Ref<engine::Transform> part = &struckEntity->GetTransform();
      // Kept in the part's own space, so TransformPoint finds the wound again after the part has
      // moved. If the part is gone by then, the hips position is used.
      const engine::Vec3 local = struckEntity->GetTransform().InverseTransformPoint(hit.point);
      // The bullet cam may run this later, so it captures references it can test instead of raw
      // pointers. The IsLife check makes it do nothing if the target has gone or died in the
      // meantime.
      auto land = [victim, part, local, headshot] {
        HumanBehaviour* target = victim.Get();
        if (target == nullptr || !target->IsLife()) return;
        engine::Transform* at = part.Get();
        EffectBase::ON(at != nullptr ? at->TransformPoint(local) : target->GetHipsPosition(),
                       "Impact");
        Sound::ON(kFleshSound, 1, 0);
        Sound::ON("Sounds/Death", 1, 0);
        target->Dead();
        InterfaceEventListener::Alert(headshot ? GameText::Get("alert.headshot")
                                               : GameText::Pick("alert.kill"));
        InterfaceEventListener::SetEnemies(HumanBehaviour::GetLifes());
        InterfaceEventListener::TargetInfo();
      };
      // Read before land runs: this human is still alive here, so a count of 1 means it is the
      // only one left.
      const bool last = HumanBehaviour::GetLifes() == 1;
      // The last kill's moment belongs to every controller.
      BulletCam* cam = GetEntity().GetComponent<BulletCam>();
      if (cam == nullptr && last) cam = GetEntity().AddComponent<BulletCam>();
      // Begin can decline, and then the kill lands immediately below. The final callback repeats
      // the clear check because the one queued by ReadyPose returns early while the cam is
      // running.
      moment = last && cam != nullptr &&
               cam->Begin(shot.origin + shot.direction * kMuzzleAhead, struckEntity->GetTransform(),
                          hit.point, land, [this] { funcClearCheck({}, {}); });
      if (!moment) land();
    } else {
      // This target was already down, so there is an impact and blood but no score, sting or
      // change to the enemy count.
      EffectBase::ON(hit.point, "Impact");
      Sound::ON(kFleshSound, 1, 0);
      human->Blood();
    }
  } else if (struck) {
    StageScore::Miss();
    InterfaceEventListener::Hint(true);
    Sound::ON("Sounds/Fail", 1, 0);
    Sound::ON(kScenerySound, 1, 0);
    auto* material = struckEntity != nullptr
                         ? struckEntity->GetComponentInParent<BulletMaterialBehaviour>()
                         : nullptr;
    if (material != nullptr && material->sample) {
      engine::Transform* copy = EffectBase::ON(hit.point, material->sample.Get());
      // A sample kept in the scene is kept inactive so it does not go off where it stands;
      // its copy at the hit must show (and so reach its own removal).
      if (copy != nullptr && !copy->GetEntity().IsActiveSelf())
        LibraryBase::Active(&copy->GetEntity());
    } else
      EffectBase::ON(hit.point, "Impact");
    MissFeedback();
  } else {
    StageScore::Miss();
    InterfaceEventListener::Hint(true);
    InterfaceEventListener::Alert(GameText::Pick("alert.miss"));
    Sound::ON("Sounds/Fail", 1, 0);
    if (Config::IsVibrate()) VibrateDevice();
    SendStageFail();
  }

  InterfaceEventListener::SetBullets(PlayerBehaviour::Lifes());
  // Queues the alert's removal two seconds after the shot.
  if (InterfaceEventListener* ui = InterfaceEventListener::This.Get())
    MessageQueue::ON(engine::Callback::Of<&InterfaceEventListener::funcAlert>(ui),
                     engine::Value::Box(false), {}, kAlertTime);
  if (camera != nullptr) {
    if (VibrateBehaviour* shake = camera->Vibrate()) shake->ON(kShotShake);
  }
  // A hit is seen through the scope for a moment before it goes down.
  if (human != nullptr && !moment && fKillHoldTime > 0) {
    // Blocks new presses until funcPlayActive runs and clears it.
    holding_ = true;
    MessageQueue::ON(engine::Callback::Of<&PlayerController::funcPlayActive>(this), fKillHoldTime);
  } else {
    funcPlayActive({}, {});
  }
  // Input stays off until the funcSet call queued by ReadyPose. Without a hold that is 0.5 s away;
  // with a hold of 0.3 s it comes about 0.8 s after the shot.
  UserInterface::active = false;
  // Stops a running aim tween, so the view does not drift on during the hold.
  SetEnabled(false);
}

void PlayerController::funcPlayActive(const engine::Value&, const engine::Value&) {
  holding_ = false;
  // PlayActive can end the hold early; the call still queued would otherwise run the ready pose
  // and the reload a second time.
  MessageQueue::Cancel(engine::Callback::Of<&PlayerController::funcPlayActive>(this));
  ReadyPose(true);
}

bool PlayerController::IsHolding() {
  PlayerController* controller = This.Get();
  return controller != nullptr && controller->holding_;
}

// Returns from the scope to the idle view after a shot or a lowering. The view changes start
// together, and the clear check waits for them, so a win or loss appears once the view has
// settled. reload is false after Lower, as no shot was fired.
void PlayerController::ReadyPose(bool reload) {
  InterfaceEventListener::Setting(true);
  MessageQueue::ON(engine::Callback::Of<&UserInterface::funcSet>(), engine::Value::Box(true), {},
                   kReadyPoseTime);
  InterfaceEventListener::Scope(false);
  CameraBehaviour* camera = Framework::Camera();
  if (camera != nullptr) {
    if (FieldOfViewBehaviour* fov = camera->FieldOfView()) fov->ON(rangeZoom.max, kReadyPoseTime);
  }
  MessageQueue::ON(engine::Callback::Of<&PlayerController::funcClearCheck>(this), kReadyPoseTime);
  // The gun stands beside the camera, not in front of it: shown while the view is still zoomed
  // in, its magnified parts would sweep across the screen's lower edges.
  engine::Camera* lens = camera != nullptr ? camera->Get() : nullptr;
  // The small margin lets a zoom that stopped a hair short of the maximum count as fully out, so
  // the gun appears at once.
  if (lens != nullptr && lens->GetFieldOfView() < rangeZoom.max - 0.01f)
    MessageQueue::ON(engine::Callback::Of<&PlayerController::funcShowGun>(this), kReadyPoseTime);
  else
    PlayerBehaviour::Active();
  if (reload) PlayerBehaviour::Reload();
  if (engine::Entity* raw = RawCameraEntity(camera)) {
    if (auto* rotation = raw->GetComponent<RotationBehaviour>())
      rotation->ON(engine::Quat(1, 0, 0, 0), kReadyPoseTime);
    if (auto* move = raw->GetComponent<TranslateBehaviour>()) {
      // Keeps the depth and takes only the sideways and vertical offset back to zero.
      float z = move->GetEntity().GetTransform().GetLocalPosition().z;
      move->ON(engine::Vec3(0, 0, z), kReadyPoseTime, 0);
    }
  }
  if (camera != nullptr) {
    if (VibrateBehaviour* shake = camera->Vibrate()) shake->OFF();
  }
  // A tween left running would write its own angles each frame, against the turn started above.
  if (IsEnabled()) SetEnabled(false);
}

void PlayerController::funcShowGun(const engine::Value&, const engine::Value&) {
  PlayerBehaviour::Active();
}

void PlayerController::funcClearCheck(const engine::Value&, const engine::Value&) {
  // The bullet cam checks when it ends; a stage already lost (a bystander hit) has nothing left.
  if (BulletCam::Running() || InterfaceEventListener::IsFailed()) return;
  // Tested before the bullets, so downing the last target with the last bullet is a win.
  if (!HumanBehaviour::IsLifes()) {
    InterfaceEventListener::Success(true);
    return;
  }
  if (PlayerBehaviour::Lifes() <= 0) {
    InterfaceEventListener::Failed(true);
    SendStageFail();
    return;
  }
  // Reached with targets and bullets both left. If the current target is down, its success is
  // shown and the preview hidden; if it still lives, nothing happens and play goes on.
  HumanBehaviour* current = HumanBehaviour::Current();
  if (current != nullptr && !current->IsLife() && HumanBehaviour::GetLifes() > 0) {
    InterfaceEventListener::Success(true);
    if (PreviewBehaviour* preview = InterfaceEventListener::Preview())
      LibraryBase::Inactive(&preview->GetEntity());
  }
}

void PlayerController::PlayActive() {
  if (PlayerController* controller = This.Get()) controller->funcPlayActive({}, {});
}

void PlayerController::Reset() {
  // Identity makes the next press skip the turn back, so aiming starts from the ready view.
  if (PlayerController* controller = This.Get())
    controller->pre_rotation = engine::Quat(1, 0, 0, 0);
}

float PlayerController::GetStageClearDelay() {
  PlayerController* controller = This.Get();
  return controller != nullptr ? controller->fStageClearDelay : 0;
}

BgsoundBehaviour* PlayerController::Bgsound() {
  PlayerController* controller = This.Get();
  return controller != nullptr ? controller->m_bgsound.Get() : nullptr;
}

void PlayerController::VibrateDevice() {
  // Does nothing when no runtime exists.
  if (engine::Runtime* runtime = engine::Runtime::CurrentOrNull())
    runtime->Service<engine::Device>().Vibrate();
}

void RegisterPlayerComponents(engine::TypeRegistry& types) {
  types.Register<PlayerBehaviour>("PlayerBehaviour");
  types.Register<PlayerController>("PlayerController");
  RegisterBulletCamComponents(types);
}

}  // namespace sniper
