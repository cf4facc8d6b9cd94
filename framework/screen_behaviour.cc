/*
 * Fits the reference screen to the current one by the axis with the smaller factor.
 */
#include "framework/screen_behaviour.h"

#include <algorithm>

#include "framework/library.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"

namespace sniper {

float ScreenBehaviour::GetScreenSize() {
  const engine::Screen& screen = engine::Runtime::Current().Service<engine::Screen>();
  // A 2048 x 2048 screen gives 0.5 and 1, so the result is 0.5.
  return std::min(LibraryBase::Divide(fStandardWidth, static_cast<float>(screen.Width())),
                  LibraryBase::Divide(fStandardHeight, static_cast<float>(screen.Height())));
}

}  // namespace sniper
