// JoystickInputManager: a virtual joystick under the primary pointer (the left
// mouse button, or the first touch). It measures a direction and a force (0 to 1)
// from the point where the press began.
//
// Fixed-centre mode (fixedCenter): the centre stays where the press began; every
// frame the three callbacks hear the direction, the force and their product (zero
// while nothing is held), and with showUI the base sits under the press and the
// knob leans towards the finger. Movable-centre mode: the centre follows the
// finger once it is dragged past half the radius, or moves back towards the
// centre; the values are only read through Force() and Direction().
#pragma once

#include <functional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {
class RectTransform;
}

namespace kit {

class JoystickInputManager : public engine::Component {
 public:
  std::function<void(engine::Vec3)> ChangeDirectionAction;
  std::function<void(float)> ChangeForceAction;
  std::function<void(engine::Vec3)> ChangeValueAction;

  // Screen pixels where the current press began.
  engine::Vec3 touchCenter{0, 0, 0};
  // Unit vector from the centre towards the pointer, or zero.
  engine::Vec3 direction{0, 0, 0};
  // Distance from the centre over fixedRadius, within 0..1; 0 when fixedRadius is not positive.
  float force = 0;
  // Thousandths of the screen width for the force; canvas units for the knob.
  float radius = 200;
  // radius in screen pixels, measured when created.
  float fixedRadius = 0;
  bool showUI = false;
  // The base, placed under the press, and the knob, a child of the base.
  engine::Ref<engine::RectTransform> baseUI;
  engine::Ref<engine::RectTransform> joystickUI;
  bool fixedCenter = true;
  // Pointer position minus centre.
  engine::Vec3 toVector{0, 0, 0};
  // The pointer's distance from the centre this frame, and the one remembered (movable mode).
  float dis = 0;
  float oldDis = 0;

  float Force() const { return force; }
  engine::Vec3 Direction() const { return direction; }
  // The centre moves to where the pointer is now.
  void ResetTouchCenter();

  void OnCreate() override;
  void OnDisable() override;
  void OnUpdate() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  void FixedCenterStep(bool held, bool began, engine::Vec3 pointer);
  void MovableCenterStep(bool held, bool began, engine::Vec3 pointer);
  // toVector, direction and force from the pointer and the centre.
  void Measure(engine::Vec3 pointer);
  void ReportValues();
  void PlaceUI();
  void SetBaseActive(bool active);

  // Whether the pointer was held in the last frame this component ran.
  bool wasHeld_ = false;
};

}  // namespace kit
