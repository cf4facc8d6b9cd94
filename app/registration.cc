/*
 * Gathers the registration calls of the game's modules in one function. StartGame runs it on a
 * fresh runtime before loading the first scene, so types and methods that scenes use have to be
 * registered from here.
 */
#include "app/headless.h"
#include "camera/register.h"
#include "framework/register.h"
#include "gameplay/register.h"
#include "input/register.h"
#include "kit/animation/register.h"
#include "kit/services/register.h"
#include "kit/world/register.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "spine/register.h"
#include "template/sdk_hooks_register.h"
#include "template/template_register.h"

namespace longshot {

void RegisterEverything(engine::Runtime& runtime) {
  engine::TypeRegistry& types = runtime.Types();
  RegisterKitComponents(types);
  RegisterAnimationComponents(types, runtime.Methods());
  RegisterKitWorld(runtime);
  RegisterFrameworkComponents(types);
  RegisterInputComponents(types);
  RegisterInputMethods(runtime.Methods());
  RegisterCameraComponents(types);
  RegisterSpineComponents(types);
  RegisterGameplayComponents(types);
  RegisterGameplayMethods(runtime.Methods());
  RegisterSdkHookComponents(types);
  // Registered whichever game was chosen; --game changes the content folder and the bot, not this
  // list.
  RegisterTemplateGame(runtime);
  // The returned reference is dropped; the call makes sure the input service is there before the
  // first frame.
  runtime.Service<engine::Input>();
}

}  // namespace longshot
