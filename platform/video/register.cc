/*
 * Makes the video player known to the type registry under its type name.
 */
#include "platform/video/register.h"

#include "platform/core/registry.h"
#include "platform/video/video_player.h"

namespace engine {

void RegisterVideoComponents(TypeRegistry& types) {
  types.Register<VideoPlayer>("VideoPlayer");
}

}  // namespace engine
