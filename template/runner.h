// Runner: the template game's player, a ball steered with the virtual joystick.
// It waits at the level's "Start" marker until the main scene plays, finds walls
// ahead and the ground below with its ray probes, falls where there is no
// ground, and ends the level once: onWin when its goal probe reports the goal,
// onLose when its hazard probe reports a hazard or it has fallen too far.
#pragma once

#include "kit/ui/joystick_input_manager.h"
#include "kit/world/raycaster.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "template/main_scene.h"
#include "template/world.h"

namespace tmpl {

class Runner : public engine::Component {
 public:
  enum class State { Waiting, Running, Done };

  engine::Event<> onWin;
  engine::Event<> onLose;
  engine::Ref<MainScene> m_main;
  engine::Ref<World> m_world;
  engine::Ref<kit::JoystickInputManager> m_joystick;
  engine::Ref<kit::Raycaster> m_groundProbe;
  engine::Ref<kit::Raycaster> m_wallProbe;
  float fSpeed = 5;       // world units per second at full force
  float fRadius = 0.4f;   // the ball's
  float fGravity = 20;    // while falling
  float fFallDepth = -4;  // below this height the fall is lost
  float fPlayAnimTime = 0.6f;

  State GetState() const { return state_; }

  void Fields(engine::FieldVisitor& visit) override;
  void OnUpdate() override;

  // Bound in content to the goal and hazard probes.
  void ReachGoal();
  void Hit();

 private:
  void Restart(Stage& stage);
  void Move(float dt);
  // How far the ball may go along `axis` this frame before a wall stops it.
  float Clear(engine::Vec3 axis, float distance);
  void End(bool win);

  engine::Ref<Stage> stage_;
  State state_ = State::Waiting;
  float fallSpeed_ = 0;
};

}  // namespace tmpl
