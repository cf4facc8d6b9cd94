#include "platform/ui/ui_input.h"

#include "platform/core/runtime.h"
#include "platform/ui/ui_system.h"

namespace engine {

UiInput& UiInput::Of(Runtime& runtime) {
  // The UI system drains the feed every frame, so it exists whenever the feed does.
  runtime.Service<UiSystem>();
  return runtime.Service<UiInput>();
}

}  // namespace engine
