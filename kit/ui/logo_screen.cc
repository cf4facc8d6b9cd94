#include "kit/ui/logo_screen.h"

#include "platform/core/entity.h"

namespace kit {

bool LogoScreen::Active() {
  LogoScreen* logo = Instance();
  return logo != nullptr && logo->GetEntity().IsActiveInHierarchy();
}

void LogoScreen::Fields(engine::FieldVisitor& visit) {
  visit("showTime", showTime);
}

void LogoScreen::OnCreate() {
  if (LogoScreen* live = Instance(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance = this;
  registered_ = true;
}

void LogoScreen::OnStart() {
  if (registered_) StartTask(DeactivateRoutine());
}

void LogoScreen::OnDestroy() {
  if (registered_ && instance.Raw() == this) instance.Reset();
}

engine::Routine LogoScreen::DeactivateRoutine() {
  co_await engine::WaitRealSeconds{showTime};
  GetEntity().SetActive(false);
  if (Action action = DeactivateAction) action();
}

}  // namespace kit
