/*
 * Registers the first logo screen as the shared instance, counts down in a task and hides it. A
 * later duplicate hides itself and leaves registered_ false, so it neither starts a countdown nor
 * clears the instance when destroyed.
 */
#include "kit/ui/logo_screen.h"

#include <cctype>

#include "platform/device/device_info.h"

#include "platform/core/entity.h"
#include "platform/core/runtime.h"

namespace kit {

bool LogoScreen::Active() {
  LogoScreen* logo = Instance();
  return logo != nullptr && logo->GetEntity().IsActiveInHierarchy();
}

void LogoScreen::Fields(engine::FieldVisitor& visit) {
  visit("showTime", showTime);
  visit("productName", productName);
}

void LogoScreen::OnCreate() {
  if (LogoScreen* live = Instance(); live != nullptr && live != this) {
    GetEntity().SetActive(false);
    return;
  }
  instance = this;
  registered_ = true;
  if (engine::Text* name = productName.Get()) {
    std::string text = GetRuntime().Service<engine::Device>().ProductName();
    // The cast matters because toupper is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name->SetText(std::move(text));
  }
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
  // Calls a copy, so the callback may replace or clear DeactivateAction while it runs.
  if (Action action = DeactivateAction) action();
}

}  // namespace kit
