// PlayerController: the game's one verb — press to raise the scope, drag to
// aim, release to fire. It drives the camera rig, casts the shot, applies its
// outcome to the targets, the interface, sound and vibration, and checks after
// every shot whether the stage is won or lost.
#pragma once

#include "gameplay/range_float.h"
#include "input/touch_behaviour.h"
#include "platform/core/entity.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/value.h"

namespace engine {
class TypeRegistry;
}

namespace sniper {

class BgsoundBehaviour;

class PlayerController : public TouchBehaviour {
 public:
  static inline engine::Ref<PlayerController> This;

  // The background music source on the same entity, found when created.
  engine::Ref<BgsoundBehaviour> m_bgsound;
  // Field of view in degrees: `min` with the scope up, `max` with it down.
  RangeFloat rangeZoom{10, 60};
  // The largest aim weight, in degrees per reference pixel of drag.
  float fCameraMoveWeight = 0.25f;
  // Reference pixels of aim per reference pixel the finger moves, before the player's own
  // sensitivity. The weight's slow-down near a target is reckoned in weights of about
  // 0.05 to 0.25; this brings a zoomed-in drag down to the size of the picture's movement.
  float fDragScale = 1;
  // Drag acceleration, on the finger's speed in reference pixels a second (screen pixels
  // times the screen size factor): up to the slow speed a stroke turns the view 1:1, from the
  // fast speed on fAccelMax times as far, along a smooth step between.
  float fAccelSlowSpeed = 800;
  float fAccelFastSpeed = 3200;
  float fAccelMax = 3;
  // The "lower" band along the bottom of the screen, as a share of its height: a finger that
  // pressed above it and is let go inside it lowers the scope without firing, and a drag inside
  // it does not aim.
  float fLowerBand = 0.12f;
  // Seconds from the success view to the next stage.
  float fStageClearDelay = 2.85f;
  // Seconds the scope stays up on a hit before it goes down.
  float fKillHoldTime = 0.5f;
  engine::Vec3 vStart{0, 0, 0};
  engine::Vec3 vEnd{0, 0, 0};
  float fLerp = 1;
  float fSpeed = 0.015f;
  // The raw camera's local rotation at the last shot; identity means none.
  engine::Quat pre_rotation{1, 0, 0, 0};

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override;
  void OnUpdate() override;

  bool ONTOUCHDOWN(engine::Vec2 point, tagTouch* touch) override;
  bool ONDRAG(engine::Vec2 point, tagTouch* touch) override;
  bool ONTOUCHUP(engine::Vec2 point, tagTouch* touch) override;

  // The aim tween: from the raw camera's current local Euler angles to `angle`
  // over `time` seconds; enables the controller while it runs.
  void ON(engine::Vec3 angle, float time);
  // The entity of the topmost element of the main UI canvas under a screen point, or none.
  engine::Entity* Pick(engine::Vec2 point);
  // The aim weight at the current camera pose (slower near targets' hips).
  float GetCameraMoveWeight();
  // How many times further than 1:1 a drag at this finger speed turns the view.
  float DragGain(float referenceSpeed) const;
  // Whether a screen point lies in the "lower" band.
  bool InLowerBand(engine::Vec2 point) const;
  // The finger that holds the scope is in the "lower" band and would lower it.
  static bool WouldLower();
  // Turns the view (scope down) towards a point of the world; the next press opens there.
  static void TurnTowards(engine::Vec3 world, float time);
  // The angles a drag turns from: the camera's current local angles, or the end of the aim
  // tween while one runs.
  engine::Vec3 AimBase(engine::Vec3 current) const;

  // The ready pose.
  static void PlayActive();
  // The scope is held up on the hit just made.
  static bool IsHolding();
  static void Reset();
  static float GetStageClearDelay();
  static BgsoundBehaviour* Bgsound();

  // The device's single short vibration (engine::Device counts every one).
  static void VibrateDevice();

 private:
  void funcPlayActive(const engine::Value& wParam, const engine::Value& lParam);
  void funcClearCheck(const engine::Value& wParam, const engine::Value& lParam);
  // Shows the gun once the view has zoomed back out.
  void funcShowGun(const engine::Value& wParam, const engine::Value& lParam);
  void Shoot();
  // The scope goes down without a shot; the next press opens where it was aimed.
  void Lower();
  // The ready pose; `reload` plays the gun's reload (not after a lowering).
  void ReadyPose(bool reload);

  bool holding_ = false;
  double lastDragTime_ = 0;
  bool lowerArmed_ = false;
  bool inLowerBand_ = false;
};

// Registers PlayerBehaviour and PlayerController.
void RegisterPlayerComponents(engine::TypeRegistry& types);

}  // namespace sniper
