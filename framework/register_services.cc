/*
 * Enters the time, phase and sound component types in the registry it is given, each under its
 * class name as a string.
 */
#include "framework/register_services.h"

#include "framework/bgsound_behaviour.h"
#include "framework/c_phase.h"
#include "framework/c_sound.h"
#include "framework/c_time.h"
#include "framework/phase_behaviour.h"
#include "framework/sound_behaviour.h"
#include "framework/sound_component.h"
#include "platform/core/registry.h"

namespace sniper {

// The header only forward-declares TypeRegistry; these template calls need the full definition
// from registry.h.
void RegisterFrameworkServices(engine::TypeRegistry& types) {
  types.Register<CTime>("CTime");
  types.Register<CPhase>("CPhase");
  types.Register<PhaseBehaviour>("PhaseBehaviour");
  types.Register<CSound>("CSound");
  types.Register<SoundBehaviour>("SoundBehaviour");
  types.Register<BgsoundBehaviour>("BgsoundBehaviour");
  types.Register<SoundComponent>("SoundComponent");
}

}  // namespace sniper
