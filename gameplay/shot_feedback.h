// ShotFeedback: what every shot shows and sounds besides its outcome: the
// gunshot, the muzzle flash over the view, a kick of the view and of the gun
// that settles back, and the hit marker where a target is hit, kept on the hit point
// in the world (projected through the game camera every frame) while the view zooms out.
// It sits on the in-game interface; the controller calls ON once the shot is cast.
//
// The kicks are offsets added to the camera rig and the gun and taken off again
// as they decay, never written into the aim (the raw camera's rotation), so the
// shot already cast and the player's next drag are not moved by them.
#pragma once

#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class Entity;
class Transform;
class TypeRegistry;
}  // namespace engine

namespace sniper {

enum class ShotOutcome { Miss, Hit, Kill };

class ShotFeedback : public engine::Component {
 public:
  static inline engine::Ref<ShotFeedback> This;

  // The flash over the whole view; shown while it fades.
  engine::Ref<engine::Entity> m_flash;
  // The marker at the crosshair; shown while it fades.
  engine::Ref<engine::Entity> m_hitMarker;
  std::string sGunshot = "Sounds/Gunshot";
  float fFlashTime = 0.12f;
  // The marker holds fully for a third of its time, then fades.
  float fMarkerTime = 0.6f;
  engine::Color killColor{1, 0.22f, 0.18f, 1};
  engine::Color hitColor{1, 1, 1, 1};
  // Degrees the view kicks up (and a quarter of it to the right), back at rest after the time.
  float fViewKick = 2.5f;
  float fViewRecoilTime = 0.35f;
  // Metres the gun kicks back and degrees it tips up, back at rest after the time. The gun is
  // away while the view zooms back out; the kick outlasts that, so the gun comes back still
  // settling from it.
  float fGunKick = 0.1f;
  float fGunTip = 10;
  float fGunRecoilTime = 0.9f;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override;
  void OnUpdate() override;
  // After the camera's tweens of the frame, so the marker sits where the point is drawn.
  void OnLateUpdate() override;

  // One shot, already cast: bang, flash, kick, and the marker on a hit at `hitPoint` (the
  // world point the shot struck).
  static void ON(ShotOutcome outcome, engine::Vec3 hitPoint = engine::Vec3(0));
  void Shot(ShotOutcome outcome, engine::Vec3 hitPoint = engine::Vec3(0));
  // Where the marker stands on the interface for the hit point as the game camera sees it now
  // (the interface's units from the screen's centre); none when the point is behind the view.
  std::optional<engine::Vec2> MarkerPlace() const;

  // Seconds since the last shot's feedback began; negative before any.
  float SinceShot() const { return since_; }
  // The share of a kick still applied `elapsed` seconds into a recoil of `duration`:
  // up to 1 within its first tenth, then easing back to exactly 0 at the end.
  static float KickShare(float elapsed, float duration);

 private:
  void Apply(float elapsed);
  // The kicks of the view and the gun, `elapsed` seconds into them.
  void Kick(float elapsed);
  // The flash and the marker, `elapsed` seconds after the shot.
  void Show(float elapsed);
  void Fade(engine::Entity* e, float alpha);
  // Puts the marker over the hit point.
  void Follow();

  float since_ = -1;
  engine::Ref<engine::Transform> view_;
  engine::Ref<engine::Transform> gun_;
  // What is added on top of the view and the gun right now.
  engine::Quat viewOffset_{1, 0, 0, 0};
  engine::Quat gunTurn_{1, 0, 0, 0};
  engine::Vec3 gunShift_{0, 0, 0};
  bool marker_ = false;
  engine::Vec3 hitPoint_{0, 0, 0};
};

// Registers ShotFeedback.
void RegisterShotFeedbackComponents(engine::TypeRegistry& types);

}  // namespace sniper
