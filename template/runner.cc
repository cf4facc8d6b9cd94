/*
 * Moves the ball through three states. OnUpdate watches the world for a new stage, which Restart
 * answers by going to Waiting; Waiting becomes Running once the main scene plays, and only Running
 * calls Move. End sets Done, which lasts until the world builds another stage. Within Move, Clear
 * limits each step against walls before any fall is applied.
 */
#include "template/runner.h"

#include <algorithm>
#include <cmath>

#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"

namespace tmpl {

void Runner::Fields(engine::FieldVisitor& visit) {
  visit("onWin", onWin);
  visit("onLose", onLose);
  visit("m_main", m_main);
  visit("m_world", m_world);
  visit("m_joystick", m_joystick);
  visit("m_groundProbe", m_groundProbe);
  visit("m_wallProbe", m_wallProbe);
  visit("fSpeed", fSpeed);
  visit("fRadius", fRadius);
  visit("fGravity", fGravity);
  visit("fFallDepth", fFallDepth);
  visit("fPlayAnimTime", fPlayAnimTime);
}

void Runner::OnUpdate() {
  World* world = m_world.Get();
  MainScene* main = m_main.Get();
  if (world == nullptr || main == nullptr) return;
  Stage* stage = world->curStage.Get();
  if (stage == nullptr) return;
  // World::Init makes a new stage object each round, so a changed reference signals a reset even
  // when the same level is replayed.
  if (stage != stage_.Get()) Restart(*stage);
  if (state_ == State::Waiting && main->IsPlaying()) {
    state_ = State::Running;
    if (kit::ChasingCameraUnit* camera = world->cameraUnit.Get())
      camera->ChangeValueWithAnim("Play", fPlayAnimTime);
  }
  if (state_ == State::Running) Move(GetRuntime().GetTime().deltaTime);
}

void Runner::Restart(Stage& stage) {
  stage_.Reset(&stage);
  state_ = State::Waiting;
  fallSpeed_ = 0;
  engine::Vec3 start = stage.GetTransform().GetPosition();
  // A stage without the marker starts the ball at the stage's own position.
  if (engine::Transform* marker = stage.GetTransform().Find("Start")) start = marker->GetPosition();
  GetTransform().SetPosition(start);
  if (kit::ChasingCameraUnit* camera = m_world->cameraUnit.Get()) {
    camera->Init(start);
    camera->ChangeValue("Start");
    camera->Target(&GetTransform());
  }
}

void Runner::Move(float dt) {
  engine::Transform& t = GetTransform();
  kit::JoystickInputManager* joystick = m_joystick.Get();
  const bool onGround = m_groundProbe && m_groundProbe->Cast();
  if (joystick != nullptr && fallSpeed_ == 0) {
    // The stick's up is the camera's forward on the ground, its right the camera's right.
    engine::Vec3 forward{0, 0, 1}, right{1, 0, 0};
    if (kit::ChasingCameraUnit* camera = m_world->cameraUnit.Get())
      if (engine::Transform* cam = camera->CamTrans()) {
        engine::Vec3 f = cam->Forward();
        f.y = 0;
        // A camera looking straight down has almost no direction along the ground; the world axes
        // set above then stay in use.
        if (glm::length(f) > 1e-4f) {
          forward = glm::normalize(f);
          right = {forward.z, 0, -forward.x};
        }
      }
    const engine::Vec3 stick = joystick->Direction() * joystick->Force();
    const engine::Vec3 step = (right * stick.x + forward * stick.y) * (fSpeed * dt);
    engine::Vec3 position = t.GetPosition();
    const engine::Vec3 axes[] = {{step.x >= 0 ? 1.0f : -1.0f, 0, 0},
                                 {0, 0, step.z >= 0 ? 1.0f : -1.0f}};
    const float amounts[] = {std::abs(step.x), std::abs(step.z)};
    for (int i = 0; i < 2; ++i) {
      if (amounts[i] <= 0) continue;
      // Written before Clear casts, so a probe carried by the ball measures the z step from where
      // the x step ended. Handling the axes apart lets the ball slide along a wall that blocks one
      // of them.
      t.SetPosition(position);
      position += axes[i] * Clear(axes[i], amounts[i]);
    }
    t.SetPosition(position);
  }
  // A fall that has begun goes on even over ground, since only Restart sets fallSpeed_ back to 0.
  if (!onGround || fallSpeed_ > 0) {
    fallSpeed_ += fGravity * dt;
    engine::Vec3 p = t.GetPosition();
    p.y -= fallSpeed_ * dt;
    t.SetPosition(p);
    if (p.y < fFallDepth) End(false);
  }
}

float Runner::Clear(engine::Vec3 axis, float distance) {
  kit::Raycaster* probe = m_wallProbe.Get();
  if (probe == nullptr) return distance;
  probe->Direction(axis);
  probe->Length(fRadius + distance);
  if (!probe->Cast()) return distance;
  float nearest = fRadius + distance;
  for (const engine::RaycastHit& hit : probe->Results())
    if (hit.collider != nullptr) nearest = std::min(nearest, hit.distance);
  // With fRadius 0.4 and a step of 0.1, a hit at 0.45 leaves 0.05 to go; a hit at 0.3 leaves 0,
  // not a push backwards.
  return std::clamp(nearest - fRadius, 0.0f, distance);
}

void Runner::ReachGoal() {
  if (state_ == State::Running) End(true);
}

void Runner::Hit() {
  if (state_ == State::Running) End(false);
}

void Runner::End(bool win) {
  // Set before the event, so a ReachGoal or Hit raised by a listener finds the round over and does
  // nothing.
  state_ = State::Done;
  if (win)
    onWin.Invoke();
  else
    onLose.Invoke();
}

}  // namespace tmpl
