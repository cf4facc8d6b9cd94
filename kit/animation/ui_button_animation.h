// UIButtonAnimation: a button's press feedback. While the pointer is down the
// button shrinks and its drop shadows pull in; on release it springs back. The
// press (or the release) plays the kit's button sound and a short vibration.
// StayClicked holds the pressed look until ReleaseClicked.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/pointer_event_data.h"

namespace engine {
class Button;
class Shadow;
class Transform;
}  // namespace engine

namespace kit {

class UIButtonAnimation : public engine::Component,
                          public engine::IPointerDownHandler,
                          public engine::IPointerUpHandler {
 public:
  // Subtracted from each axis of the rest scale to give the pressed scale.
  float decreaseScale = 0.05f;
  // Sound and vibration on press; false: on release.
  bool playReactionOnDown = true;
  bool playSound = true;
  bool playVibrate = true;
  bool decreaseShadow = true;
  // The shadow offset of the fully pressed button.
  engine::Vec2 clickedShadowDist{0, 0};

  // How long the shrink takes, in real seconds.
  static constexpr float kPressTime = 0.1f;
  static constexpr long kVibrateMilliseconds = 30;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;

  // Holds the pressed colour and scale every frame, over the button's own colour
  // transitions, until ReleaseClicked.
  void StayClicked();
  void ReleaseClicked();

 private:
  void PlayReaction();
  engine::Routine ScaleRoutine();
  engine::Routine StayClickedRoutine();
  void SetScale(engine::Vec3 scale);

  engine::Ref<engine::Transform> rectTrans;
  std::vector<engine::Ref<engine::Shadow>> shadows;
  engine::Vec3 initScale{1, 1, 1};
  engine::Vec3 clickedScale{1, 1, 1};
  engine::Ref<engine::Button> button;
  std::vector<engine::Vec2> initShadowDistances;
  engine::TaskHandle scaleRoutine;
  engine::TaskHandle stayClickedRoutine;
};

}  // namespace kit
