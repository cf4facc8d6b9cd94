/*
 * Keeps an integer and writes it, between its affixes, into the text component found at creation.
 * A count is a stepped task that changes the integer frame by frame and refreshes the text after
 * each change. Starting another count replaces the running one and goes on from the value reached.
 */
#include "kit/animation/ui_number_animation.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kit/tasks/task_extensions.h"
#include "kit/tasks/time_extensions.h"
#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/ui/text.h"

namespace kit {

void UINumberAnimation::Fields(engine::FieldVisitor& visit) {
  visit("useRealTime", useRealTime);
  visit("animTime", animTime);
  visit("delayTime", delayTime);
}

void UINumberAnimation::OnCreate() {
  text.Reset(GetEntity().GetComponent<engine::Text>());
  if (!text)
    engine::Log::Warning("UINumberAnimation on '" + GetEntity().GetPath() +
                         "' has no text to show its number in");
  stringBuilder.reserve(32);
}

void UINumberAnimation::Init(int value, std::string newPrefix, std::string newPostfix) {
  // Stopped first, since a running count would write its own value over the new one on its next
  // step.
  StopAllTasks();
  number = value;
  prefix = std::move(newPrefix);
  postfix = std::move(newPostfix);
  UpdateText();
}

void UINumberAnimation::StartAnimation(int toNumber) {
  TaskExtensions::SafeStartTask(*this, animateRoutine, AnimateRoutine(toNumber));
}

void UINumberAnimation::SetBestFit(bool value) {
  if (engine::Text* t = text.Get()) t->SetResizeTextForBestFit(value);
}

void UINumberAnimation::UpdateText() {
  engine::Text* t = text.Get();
  // The number still changes while the element is inactive; the text catches up at the next call
  // made when it is active.
  if (t == nullptr || !GetEntity().IsActiveInHierarchy()) return;
  stringBuilder.clear();
  stringBuilder += prefix;
  stringBuilder += std::to_string(number);
  stringBuilder += postfix;
  if (t->GetText() != stringBuilder) t->SetText(stringBuilder);
}

engine::Routine UINumberAnimation::AnimateRoutine(int toNumber) {
  float elapsed = 0;
  const int from = number;
  if (delayTime != 0) co_await TimeExtensions::WaitScaledSeconds(delayTime);
  // The span is taken in double: in int it overflows between far-apart values
  // (-2e9 to 2e9) and the count would run the wrong way.
  const double span = static_cast<double>(toNumber) - static_cast<double>(from);
  const double low = std::min(from, toNumber), high = std::max(from, toNumber);
  while (elapsed < animTime) {
    const double ratio = std::clamp(elapsed / animTime, 0.0f, 1.0f);
    // 0 to 10 over 0.2 s: at 0.05 s the ratio is 0.25 and 2.5 is cut to 2. The clamp keeps the
    // value between both ends, so the cast to int stays in range.
    const double value = std::clamp(std::trunc(from + span * ratio), low, high);
    number = static_cast<int>(value);
    UpdateText();
    co_await engine::NextFrame{};
    const engine::Time& time = GetRuntime().GetTime();
    elapsed += useRealTime ? time.unscaledDeltaTime : time.deltaTime;
  }
  // The loop ends before the ratio reaches 1, so the target is written here; with an animTime of 0
  // this is the only step.
  number = toNumber;
  UpdateText();
}

}  // namespace kit
