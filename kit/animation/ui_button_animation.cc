/*
 * Drives a button's scale and shadow offsets from pointer events. OnCreate records the rest scale,
 * the pressed scale and each shadow's rest offset, and the other methods work from those values. A
 * press starts a timed task that moves from rest towards pressed; the release stops it and writes
 * the rest values back in one step. The held look runs as a second task with its own handle, so a
 * pointer release does not end it.
 */
#include "kit/animation/ui_button_animation.h"

#include <algorithm>

#include "kit/services/device_manager.h"
#include "kit/services/sound_manager.h"
#include "kit/tasks/task_extensions.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/core/transform.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/shadow.h"

namespace kit {

void UIButtonAnimation::Fields(engine::FieldVisitor& visit) {
  visit("decreaseScale", decreaseScale);
  visit("playReactionOnDown", playReactionOnDown);
  visit("playSound", playSound);
  visit("playVibrate", playVibrate);
  visit("decreaseShadow", decreaseShadow);
  visit("clickedShadowDist", clickedShadowDist);
}

void UIButtonAnimation::OnCreate() {
  rectTrans.Reset(&GetTransform());
  button.Reset(GetEntity().GetComponent<engine::Button>());
  initScale = rectTrans->GetLocalScale();
  // A subtraction, not a factor: with 0.05, a rest scale of 1 becomes 0.95 and 2 becomes 1.95.
  clickedScale = initScale - engine::Vec3(decreaseScale);
  // Both lists are filled in the same pass, so index i means the same shadow in each.
  shadows.clear();
  initShadowDistances.clear();
  for (engine::Shadow* s : GetEntity().GetComponentsInChildren<engine::Shadow>()) {
    shadows.emplace_back(s);
    initShadowDistances.push_back(s->GetEffectDistance());
  }
}

void UIButtonAnimation::OnPointerDown(engine::PointerEventData& /*eventData*/) {
  if (playReactionOnDown) PlayReaction();
  TaskExtensions::SafeStartTask(*this, scaleRoutine, ScaleRoutine());
}

void UIButtonAnimation::OnPointerUp(engine::PointerEventData& /*eventData*/) {
  if (!playReactionOnDown) PlayReaction();
  // The task has to stop before the rest values are written, or its next step would shrink the
  // button again.
  TaskExtensions::SafeStopTask(*this, scaleRoutine);
  SetScale(initScale);
  for (size_t i = 0; i < shadows.size(); ++i)
    if (engine::Shadow* s = shadows[i].Get()) s->SetEffectDistance(initShadowDistances[i]);
}

void UIButtonAnimation::PlayReaction() {
  if (playVibrate) DeviceManager::Vibrate(kVibrateMilliseconds);
  if (playSound) SoundManager::PlayButtonSound();
}

void UIButtonAnimation::StayClicked() {
  TaskExtensions::SafeStartTask(*this, stayClickedRoutine, StayClickedRoutine());
}

void UIButtonAnimation::ReleaseClicked() {
  if (engine::Button* b = button.Get())
    if (engine::Graphic* g = b->GetTargetGraphic()) g->SetColor(b->GetColors().normalColor);
  SetScale(initScale);
  TaskExtensions::SafeStopTask(*this, stayClickedRoutine);
}

void UIButtonAnimation::SetScale(engine::Vec3 scale) {
  if (engine::Transform* t = rectTrans.Get()) t->SetLocalScale(scale);
}

engine::Routine UIButtonAnimation::ScaleRoutine() {
  float elapsed = 0;
  do {
    // Halfway, at 0.05 s, k is 0.5: a shadow offset of (4, -4) heading for (0, 0) is then (2, -2).
    const float k = std::clamp(elapsed / kPressTime, 0.0f, 1.0f);
    SetScale(initScale + (clickedScale - initScale) * k);
    if (decreaseShadow) {
      for (size_t i = 0; i < shadows.size(); ++i) {
        const engine::Vec2 rest = initShadowDistances[i];
        if (engine::Shadow* s = shadows[i].Get())
          s->SetEffectDistance(rest + k * (clickedShadowDist - rest));
      }
    }
    co_await engine::NextFrame{};
    elapsed += GetRuntime().GetTime().unscaledDeltaTime;
  } while (elapsed < kPressTime);
}

engine::Routine UIButtonAnimation::StayClickedRoutine() {
  // The loop has no exit; it runs until ReleaseClicked stops the task.
  for (;;) {
    if (engine::Button* b = button.Get())
      if (engine::Graphic* g = b->GetTargetGraphic()) g->SetColor(b->GetColors().pressedColor);
    SetScale(clickedScale);
    co_await engine::NextFrame{};
  }
}

}  // namespace kit
