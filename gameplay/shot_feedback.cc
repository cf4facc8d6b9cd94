/*
 * Plays the response to a shot: the sound, a flash, a hit marker, and a kick of the camera rig and
 * the gun. ON passes the shot to the current instance; Shot picks the targets, restarts the clock
 * since_ and enables the component, and OnUpdate advances the effects until the longest has ended.
 * The kick sits on top of poses that other code sets, so viewOffset_, gunTurn_ and gunShift_
 * remember what was added last and Kick takes it out before adding the new amount. A kick must
 * therefore be brought back to zero before its targets change.
 */
#include "gameplay/shot_feedback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "camera/camera_behaviour.h"
#include "framework/sound.h"
#include "gameplay/player_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "spine/framework.h"

namespace sniper {

namespace {

// The share of a kick's duration spent rising; the rest is the return.
constexpr float kKickRise = 0.1f;
// The marker starts at this scale and shrinks to 1 within kMarkerPopTime seconds.
constexpr float kMarkerPop = 1.35f;
constexpr float kMarkerPopTime = 0.08f;

engine::Quat Turn(float degrees, engine::Vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), axis);
}

}  // namespace

void ShotFeedback::Fields(engine::FieldVisitor& visit) {
  visit("m_flash", m_flash);
  visit("m_hitMarker", m_hitMarker);
  visit("sGunshot", sGunshot);
  visit("fFlashTime", fFlashTime);
  visit("fMarkerTime", fMarkerTime);
  visit("killColor", killColor);
  visit("hitColor", hitColor);
  visit("fViewKick", fViewKick);
  visit("fViewRecoilTime", fViewRecoilTime);
  visit("fGunKick", fGunKick);
  visit("fGunTip", fGunTip);
  visit("fGunRecoilTime", fGunRecoilTime);
}

void ShotFeedback::OnCreate() {
  This = this;
}

void ShotFeedback::OnDestroy() {
  // Nothing of a kick may stay on the view once its feedback is gone.
  Kick(std::max(fViewRecoilTime, fGunRecoilTime));
  if (This.Get() == this) This = nullptr;
}

void ShotFeedback::OnStart() {
  // A shot may arrive before the first start; its effects are then already running and must not be
  // hidden.
  if (since_ >= 0) return;
  for (engine::Entity* e : {m_flash.Get(), m_hitMarker.Get()})
    if (e != nullptr) e->SetActive(false);
  SetEnabled(false);
}

void ShotFeedback::OnUpdate() {
  if (since_ < 0) {
    SetEnabled(false);
    return;
  }
  // Unscaled time keeps the effects at their normal pace when game time is slowed or stopped.
  since_ += GetRuntime().GetTime().unscaledDeltaTime;
  Apply(since_);
  const float end = std::max({fFlashTime, fMarkerTime, fViewRecoilTime, fGunRecoilTime});
  // Checked after Apply, so the last call has run at or past both recoil times, where KickShare is
  // 0 and the kick has been taken out.
  if (since_ >= end) SetEnabled(false);
}

void ShotFeedback::OnLateUpdate() {
  // Places the marker again after the updates, so it stays on the hit point while the view moves.
  if (marker_) Follow();
}

void ShotFeedback::ON(ShotOutcome outcome, engine::Vec3 hitPoint) {
  if (ShotFeedback* feedback = This.Get()) feedback->Shot(outcome, hitPoint);
}

void ShotFeedback::Shot(ShotOutcome outcome, engine::Vec3 hitPoint) {
  Sound::ON(sGunshot, 1, 0);
  // A kick still running comes off its old targets first: the stage (and its gun) may have changed.
  Kick(std::max(fViewRecoilTime, fGunRecoilTime));
  CameraBehaviour* camera = Framework::Camera();
  view_ = camera != nullptr ? &camera->GetTransform() : nullptr;
  PlayerBehaviour* gun = PlayerBehaviour::This.Get();
  gun_ = gun != nullptr ? &gun->GetTransform() : nullptr;
  marker_ = outcome != ShotOutcome::Miss;
  hitPoint_ = hitPoint;
  if (engine::Entity* flash = m_flash.Get()) flash->SetActive(true);
  if (engine::Entity* marker = m_hitMarker.Get()) {
    marker->SetActive(marker_);
    if (auto* image = marker->GetComponentInChildren<engine::Image>())
      image->SetColor(outcome == ShotOutcome::Kill ? killColor : hitColor);
  }
  since_ = 0;
  // Shows the flash and marker at full strength straight away; the kick still adds nothing, as
  // KickShare is 0 at time 0.
  Apply(0);
  SetEnabled(true);
}

float ShotFeedback::KickShare(float elapsed, float duration) {
  // The negated test also catches a NaN duration, and a zero one never reaches the division.
  if (!(duration > 0) || elapsed <= 0 || elapsed >= duration) return 0;
  const float u = elapsed / duration;
  constexpr float pi = std::numbers::pi_v<float>;
  if (u < kKickRise) return std::sin(u / kKickRise * pi / 2);
  return 0.5f * (1 + std::cos(pi * (u - kKickRise) / (1 - kKickRise)));
}

void ShotFeedback::Apply(float elapsed) {
  Kick(elapsed);
  Show(elapsed);
}

void ShotFeedback::Kick(float elapsed) {
  // The view: up, and a little to the right, about the rig (the aim turns the camera below it).
  const float view = fViewKick * KickShare(elapsed, fViewRecoilTime);
  // The sideways turn is a quarter of the rise: a view share of 2 degrees gives 2 up and 0.5 to
  // the right.
  const engine::Quat viewOffset =
      Turn(0.25f * view, engine::Vec3(0, 1, 0)) * Turn(-view, engine::Vec3(1, 0, 0));
  // The old offset was multiplied on the right, so its inverse on the right leaves the rotation
  // without the kick. Normalising keeps rounding errors from building up over many frames.
  if (engine::Transform* t = view_.Get())
    t->SetLocalRotation(
        glm::normalize(t->GetLocalRotation() * glm::inverse(viewOffset_) * viewOffset));
  viewOffset_ = viewOffset;

  // The gun: back along its barrel and tipped up.
  const float gun = KickShare(elapsed, fGunRecoilTime);
  const engine::Quat gunTurn = Turn(-fGunTip * gun, engine::Vec3(1, 0, 0));
  if (engine::Transform* t = gun_.Get()) {
    // The unkicked rotation comes first, because the shift runs along the barrel as it lies
    // without the tip.
    const engine::Quat base = glm::normalize(t->GetLocalRotation() * glm::inverse(gunTurn_));
    const engine::Vec3 shift = base * engine::Vec3(0, 0, -fGunKick * gun);
    t->SetLocalPosition(t->GetLocalPosition() - gunShift_ + shift);
    t->SetLocalRotation(base * gunTurn);
    gunShift_ = shift;
  } else {
    // With no gun to move back, the old shift is dropped so that it is not taken off the next one.
    gunShift_ = engine::Vec3(0);
  }
  gunTurn_ = gunTurn;
}

void ShotFeedback::Show(float elapsed) {
  // Falls in a straight line and is squared below, so the flash dims quickly at first: halfway
  // through, its alpha is 0.25.
  const float flash = fFlashTime > 0 ? std::max(0.0f, 1 - elapsed / fFlashTime) : 0;
  Fade(m_flash.Get(), flash * flash);
  if (!marker_) return;
  // Full strength for the first third, then a linear fade. With fMarkerTime at 0.3 the marker
  // holds until 0.1 s and is at half strength at 0.2 s.
  const float hold = fMarkerTime / 3;
  const float marker =
      elapsed < hold ? 1 : (fMarkerTime > 0 ? 1 - (elapsed - hold) / (fMarkerTime - hold) : 0);
  Fade(m_hitMarker.Get(), marker);
  Follow();
  if (engine::Entity* e = m_hitMarker.Get()) {
    // Halfway through the pop, at 0.04 s, the scale is 1.175.
    const float pop = std::clamp(elapsed / kMarkerPopTime, 0.0f, 1.0f);
    e->GetTransform().SetLocalScale(engine::Vec3(kMarkerPop + (1 - kMarkerPop) * pop));
  }
}

// Gives the hit point as an offset from the centre of the marker's parent. On a screen 1920 wide,
// x = 1440 is a share of 0.75, so the marker sits a quarter of the parent's width right of centre.
std::optional<engine::Vec2> ShotFeedback::MarkerPlace() const {
  CameraBehaviour* camera = Framework::Camera();
  const engine::Camera* lens = camera != nullptr ? camera->Get() : nullptr;
  engine::Entity* marker = m_hitMarker.Get();
  engine::Transform* parent = marker != nullptr ? marker->GetTransform().GetParent() : nullptr;
  engine::RectTransform* area =
      parent != nullptr ? parent->GetEntity().GetRectTransform() : nullptr;
  auto& screen = GetRuntime().Service<engine::Screen>();
  const engine::Vec2 size(static_cast<float>(screen.Width()), static_cast<float>(screen.Height()));
  if (lens == nullptr || area == nullptr || size.x <= 0 || size.y <= 0) return std::nullopt;
  const engine::Vec3 at = lens->WorldToScreenPoint(hitPoint_);
  // A point at or behind the eye has no usable place on the screen.
  if (at.z <= 0) return std::nullopt;
  // The marker's parent covers the screen, so screen shares map straight onto it.
  return (engine::Vec2(at) / size - engine::Vec2(0.5f)) * area->GetSize();
}

void ShotFeedback::Follow() {
  engine::Entity* marker = m_hitMarker.Get();
  engine::RectTransform* rect = marker != nullptr ? marker->GetRectTransform() : nullptr;
  if (rect == nullptr || !marker->IsActiveSelf()) return;
  // With a camera but no place, the marker is hidden for the rest of this shot, since neither
  // Follow nor Fade turns it on again. Without a camera it stays where it was.
  if (const std::optional<engine::Vec2> place = MarkerPlace())
    rect->SetAnchoredPosition(*place);
  else if (CameraBehaviour* camera = Framework::Camera(); camera != nullptr && camera->Get())
    marker->SetActive(false);  // behind the view
}

void ShotFeedback::Fade(engine::Entity* e, float alpha) {
  if (e == nullptr) return;
  // A finished effect is switched off rather than left transparent; the next shot activates it
  // again.
  if (alpha <= 0) {
    e->SetActive(false);
    return;
  }
  // Without a canvas group the element keeps its own look until it is switched off.
  if (auto* group = e->GetComponent<engine::CanvasGroup>()) group->SetAlpha(std::min(alpha, 1.0f));
}

void RegisterShotFeedbackComponents(engine::TypeRegistry& types) {
  types.Register<ShotFeedback>("ShotFeedback");
}

}  // namespace sniper
