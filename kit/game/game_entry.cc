#include "kit/game/game_entry.h"

#include "kit/animation/register.h"
#include "kit/services/register.h"
#include "kit/world/register.h"

namespace kit {

void RegisterKit(engine::Runtime& runtime) {
  RegisterKitComponents(runtime.Types());
  RegisterAnimationComponents(runtime.Types(), runtime.Methods());
  RegisterKitWorld(runtime);
}

}  // namespace kit
