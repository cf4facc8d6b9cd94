/*
 * Registers the sound manager under the name content uses for it.
 */
#include "kit/services/register_sound.h"

#include "kit/services/sound_manager.h"
#include "platform/core/registry.h"

namespace kit {

void RegisterSoundManagerComponents(engine::TypeRegistry& types) {
  types.Register<SoundManager>("SoundManager");
}

}  // namespace kit
