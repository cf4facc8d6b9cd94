// LogoScreen: the start-up logo overlay. It hides itself after `showTime` real
// seconds (the game's time scale does not hold it) and then reports that it
// ended through DeactivateAction. It shows once per launch.
#pragma once

#include "kit/ui/base_screen.h"
#include "platform/core/component.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/text.h"

namespace kit {

class LogoScreen : public engine::Component {
 public:
  static LogoScreen* Instance() { return instance.Get(); }
  // The registered logo screen is showing.
  static bool Active();

  float showTime = 2;
  // Shows the app's product name (as the platform reports it) in capitals when set.
  engine::Ref<engine::Text> productName;
  Action DeactivateAction;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void Fields(engine::FieldVisitor& visit) override;

 private:
  engine::Routine DeactivateRoutine();

  static inline engine::Ref<LogoScreen> instance;
  bool registered_ = false;
};

}  // namespace kit
