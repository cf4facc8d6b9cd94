// Registration of the audio module: its component types and its resource loader
// (clips by path, e.g. Resources::Load<AudioClip>("Sounds/Death") reads
// content/resources/Sounds/Death.wav, .ogg or .mp3).
#pragma once

namespace engine {

class Runtime;
class TypeRegistry;

void RegisterAudioComponents(TypeRegistry& types);
void RegisterAudioResources(Runtime& runtime);

}  // namespace engine
