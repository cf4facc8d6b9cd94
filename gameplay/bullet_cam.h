// BulletCam: the last kill of a stage as a moment. Game time slows, a camera of its own
// rides behind the bullet from the muzzle to the point it strikes (which moves with a
// walking target), the kill lands when the bullet does, and the view holds on the impact
// and the fall for about a second before time is given back and the stage goes on. A tap
// (or a click) anywhere skips to the end at once.
//
// The flight runs on game time (it is slowed), the hold on real time, so the moment lasts
// the same whatever the slow-down.
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class Camera;
class Entity;
class Transform;
class TypeRegistry;
}  // namespace engine

namespace sniper {

class BulletCam : public engine::Component {
 public:
  static inline engine::Ref<BulletCam> This;

  // The game's time scale while the moment runs, and the game seconds it eases there in.
  float fTimeScale = 0.2f;
  float fEaseTime = 0.05f;
  // Game seconds from the muzzle to the target (a second of real time at 0.2).
  float fFlightTime = 0.2f;
  // Real seconds the view holds on the impact and the fall.
  float fHoldTime = 1.1f;
  // Where the camera rides, in metres behind, to the side of and above the bullet.
  float fBehind = 0.6f;
  float fSide = 0.03f;
  float fAbove = 0.05f;
  // Where it holds, from the point struck.
  float fHoldBack = 2.6f;
  float fHoldSide = 1.2f;
  float fFieldOfView = 40;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  void OnDestroy() override;
  void OnStart() override;
  void OnUpdate() override;

  // Starts the moment: the bullet leaves `muzzle` for the point `struck` (world) on
  // `target`'s transform; `arrive` runs when it gets there (or on a skip before), `end` once
  // time is given back. False (nothing runs) while one is already running or without a
  // camera to look from.
  bool Begin(engine::Vec3 muzzle, engine::Transform& target, engine::Vec3 struck,
             std::function<void()> arrive, std::function<void()> end);
  static bool Running();
  // Ends the running moment at once: the kill lands if it had not, time is given back.
  static void Skip();
  bool IsRunning() const { return running_; }
  // Real seconds since the moment began; the bullet's flight share, 0 to 1.
  float Elapsed() const { return elapsed_; }
  float Flight() const { return flight_; }
  bool Arrived() const { return arrived_; }
  engine::Entity* BulletEntity() const { return bullet_.Get(); }
  engine::Camera* View() const;

 private:
  void Arrive();
  void Finish();
  void Place();
  engine::Vec3 Struck() const;

  bool running_ = false;
  bool arrived_ = false;
  float elapsed_ = 0;
  float flight_ = 0;
  float holdElapsed_ = 0;
  engine::Vec3 muzzle_{0, 0, 0};
  engine::Vec3 local_{0, 0, 0};
  engine::Vec3 lastStruck_{0, 0, 0};
  engine::Vec3 direction_{0, 0, 1};
  engine::Vec3 rideAt_{0, 0, 0};
  engine::Ref<engine::Transform> target_;
  engine::Ref<engine::Entity> bullet_;
  engine::Ref<engine::Entity> view_;
  engine::Ref<engine::Camera> main_;
  uint32_t mainMask_ = 0;
  std::function<void()> arrive_;
  std::function<void()> end_;
};

// Registers BulletCam.
void RegisterBulletCamComponents(engine::TypeRegistry& types);

}  // namespace sniper
