// UINumberAnimation: an integer shown in a text element, with an optional prefix
// and postfix, that counts up or down to a new value over a short time.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace engine {
class Text;
}  // namespace engine

namespace kit {

class UINumberAnimation : public engine::Component {
 public:
  // The count advances by real frame time; the delay is always game time.
  bool useRealTime = true;
  float animTime = 0.2f;
  // Exactly 0: no wait before counting.
  float delayTime = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnCreate() override;

  // The value shown.
  int Number() const { return number; }
  // Ends a running count where it stands, then shows `value` between the affixes
  // (an empty affix is left out).
  void Init(int value, std::string prefix = {}, std::string postfix = {});
  // Counts from the value shown to `toNumber`, ending on it exactly.
  void StartAnimation(int toNumber);
  void SetBestFit(bool value);

 private:
  engine::Routine AnimateRoutine(int toNumber);
  // Only while the element is active in the hierarchy.
  void UpdateText();

  engine::Ref<engine::Text> text;
  std::string stringBuilder;
  std::string prefix;
  std::string postfix;
  int number = 0;
  engine::TaskHandle animateRoutine;
};

}  // namespace kit
