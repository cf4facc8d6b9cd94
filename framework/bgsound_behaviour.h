// BgsoundBehaviour: the background-music source (a looping SoundBehaviour).
#pragma once

#include "framework/sound_behaviour.h"

namespace sniper {

class BgsoundBehaviour : public SoundBehaviour {};

}  // namespace sniper
