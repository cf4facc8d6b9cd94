// UIAnimation: small components that animate one interface element each (blink,
// fade, move, rotate, scale), and UIAnimationReverser, which plays a group of them
// backwards or resets them. Each animation is one stepped task on its own
// component, advanced once a frame; a new start replaces the running task (whose
// end action is then never called). They run on real time unless told otherwise,
// so an interface animates while the game is paused.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/curve.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/transform.h"

namespace engine {
class CanvasGroup;
}  // namespace engine

namespace kit {

class UIAnimation : public engine::Component {
 public:
  // True from every start; move, rotate and scale clear it when they finish.
  bool animating = false;
  bool animateOnEnable = false;
  bool useRealTime = true;
  // Exactly 0: no wait before the animation proper.
  float delayTime = 0;
  // One run (one leg for the fade).
  float animTime = 0;
  // Scale zero during the delay (move, rotate and scale).
  bool hideUntilDelay = false;

  void Fields(engine::FieldVisitor& visit) override;
  void OnEnable() override;

  // Only on an element active in the hierarchy; otherwise nothing happens and
  // `endAction` is never called.
  void StartAnimation(bool reverse = false, bool fromCurState = false,
                      std::function<void()> endAction = {});
  // Whether the element is in its initial state.
  virtual bool CheckInitState() = 0;

 protected:
  virtual engine::Routine AnimateRoutine(bool reverse, bool fromCurState,
                                         std::function<void()> endAction) = 0;
  // Waits `delayTime` seconds on the animation's clock (a fresh wait object).
  engine::Routine WaitDelay();
  // The length of the frame just begun on the animation's clock.
  float FrameTime() const;
  float UnscaledFrameTime() const;

  engine::TaskHandle animateRoutine;
};

// Switches the group alpha between 0 and 1 every `intervalTime` seconds, for ever.
class UIBlinkAnimation : public UIAnimation {
 public:
  float intervalTime = 0;
  bool startFromTransparent = true;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  bool CheckInitState() override { return false; }

 protected:
  engine::Routine AnimateRoutine(bool reverse, bool fromCurState,
                                 std::function<void()> endAction) override;

 private:
  engine::Ref<engine::CanvasGroup> canvasGroup;
};

// Fades the group alpha back and forth between 0 and `fadeOutValue`, linearly;
// `repeatNum` legs arriving at the end alpha end it (0: never).
class UIFadeAnimation : public UIAnimation {
 public:
  float fadeOutValue = 1;
  bool startFromTransparent = false;
  int repeatNum = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  bool CheckInitState() override { return false; }

 protected:
  engine::Routine AnimateRoutine(bool reverse, bool fromCurState,
                                 std::function<void()> endAction) override;

 private:
  engine::Ref<engine::CanvasGroup> canvasGroup;
};

// Moves the anchored position by `deltaPos` along `animCurve` (no keys: linear).
class UIMoveAnimation : public UIAnimation {
 public:
  bool moveToInitPos = false;
  engine::Vec2 deltaPos{0, 0};
  engine::Curve animCurve;

  engine::Vec2 InitPos() const { return initPos_; }
  void InitPos(engine::Vec2 value) { initPos_ = value; }
  engine::Vec3 InitScale() const { return initScale_; }
  void InitScale(engine::Vec3 value) { initScale_ = value; }

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  bool CheckInitState() override;

  // Puts the element back at InitPos with InitScale.
  void Init();
  // A forward run where `axisCurve` shapes one axis (x when `xAxis`) and
  // `animCurve` the other: arcs and bounces.
  void StartAnimationWithAdditionalCurve(bool xAxis, engine::Curve axisCurve,
                                         std::function<void()> endAction = {});
  void SetMoveDirection(bool moveToRight);

 protected:
  engine::Routine AnimateRoutine(bool reverse, bool fromCurState,
                                 std::function<void()> endAction) override;

 private:
  engine::Routine TwoCurveRoutine(bool xAxis, engine::Curve axisCurve,
                                  std::function<void()> endAction);

  engine::Ref<engine::RectTransform> rectTrans;
  engine::Vec2 initPos_{0, 0};
  engine::Vec3 initScale_{1, 1, 1};
};

// Turns the element about z at `rotateSpeed` degrees a second; for `animTime`
// seconds, or for ever when it is 0.
class UIRotateAnimation : public UIAnimation {
 public:
  float rotateSpeed = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  bool CheckInitState() override;

 protected:
  engine::Routine AnimateRoutine(bool reverse, bool fromCurState,
                                 std::function<void()> endAction) override;

 private:
  engine::Ref<engine::Transform> rectTrans;
  float initAngleZ = 0;
};

struct UIScaleAnimationInfo {
  bool useRealTime = true;
  float delayTime = 0;
  float animTime = 0;
  bool scaleToInitScale = false;
  engine::Vec3 deltaScale{0, 0, 0};
  engine::Curve animCurve;

  void Fields(engine::FieldVisitor& visit);
};

// Scales the element by `deltaScale` along `animCurve`; in reverse the curve is
// played mirrored, so an ease-in forwards is an ease-out backwards.
class UIScaleAnimation : public UIAnimation {
 public:
  bool scaleToInitScale = false;
  engine::Vec3 deltaScale{0, 0, 0};
  engine::Curve animCurve;
  // The local scale when created.
  engine::Vec3 initScale{1, 1, 1};

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;
  bool CheckInitState() override;

  UIScaleAnimationInfo GetInfo() const;
  // Copies the timing, delta and curve; starts nothing and keeps initScale.
  void SetInfo(const UIScaleAnimationInfo& info);

 protected:
  engine::Routine AnimateRoutine(bool reverse, bool fromCurState,
                                 std::function<void()> endAction) override;

 private:
  engine::Ref<engine::Transform> rectTrans;
};

class UIAnimationReverser : public engine::Component {
 public:
  // Empty entries are skipped.
  std::vector<engine::Ref<UIAnimation>> animations;

  void Fields(engine::FieldVisitor& visit) override;

  // Plays every animation backwards from its end state.
  void StartAnimation();
  // Deactivates and at once reactivates each animation's entity: the running
  // tasks end, and those that animate on enable start forwards again.
  void StopAnimation();
};

}  // namespace kit
