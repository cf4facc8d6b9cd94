/*
 * Makes the audio module known to the engine: component types go to the type registry, and a clip
 * loader goes to the runtime's resources.
 */
#include "platform/audio/register.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/scene/resources.h"

namespace engine {

void RegisterAudioComponents(TypeRegistry& types) {
  types.Register<AudioSource>("AudioSource");
  types.Register<AudioListener>("AudioListener");
}

void RegisterAudioResources(Runtime& runtime) {
  runtime.GetResources().RegisterLoader(
      "audio", {".wav", ".ogg", ".mp3"},
      [](Runtime&, const std::filesystem::path& file, std::string_view path) {
        std::string name(path);
        // The clip is named by the last path segment, so "Sounds/Death" gives "Death"; a path
        // without a slash is kept whole.
        if (size_t slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
        return std::static_pointer_cast<Object>(AudioClip::LoadFile(file, std::move(name)));
      });
}

}  // namespace engine
