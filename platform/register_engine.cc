/*
 * Fills a runtime in two passes, first the component types through its type registry, then the
 * resources; physics and video take part only in the first.
 */
#include "platform/register_engine.h"

#include "platform/audio/register.h"
#include "platform/core/runtime.h"
#include "platform/physics/register.h"
#include "platform/render/register.h"
#include "platform/ui/register.h"
#include "platform/video/register.h"

namespace engine {

void RegisterEngineComponents(Runtime& runtime) {
  TypeRegistry& types = runtime.Types();
  RegisterAudioComponents(types);
  RegisterRenderComponents(types);
  RegisterUiComponents(types);
  RegisterPhysicsComponents(types);
  RegisterVideoComponents(types);
  RegisterAudioResources(runtime);
  RegisterRenderResources(runtime);
  RegisterUiResources(runtime);
}

}  // namespace engine
