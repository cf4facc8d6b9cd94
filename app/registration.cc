/*
 * Prepares a runtime for the sniper game: the kit registers first, then each module adds its
 * component types, and input and gameplay their methods too.
 */
#include "app/headless.h"
#include "camera/register.h"
#include "framework/register.h"
#include "gameplay/register.h"
#include "input/register.h"
#include "kit/game/game_entry.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "spine/register.h"
#include "template/sdk_hooks_register.h"

namespace longshot {

// sniper::Game() stores a pointer to this function in its entry, so the signature must suit
// kit::GameEntry.
void RegisterEverything(engine::Runtime& runtime) {
  engine::TypeRegistry& types = runtime.Types();
  kit::RegisterKit(runtime);
  sniper::RegisterFrameworkComponents(types);
  sniper::RegisterInputComponents(types);
  sniper::RegisterInputMethods(runtime.Methods());
  sniper::RegisterCameraComponents(types);
  sniper::RegisterSpineComponents(types);
  sniper::RegisterGameplayComponents(types);
  sniper::RegisterGameplayMethods(runtime.Methods());
  tmpl::RegisterSdkHookComponents(types);
  runtime.Service<engine::Input>();
}

}  // namespace longshot
