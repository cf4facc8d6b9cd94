// BgsoundBehaviour: the background-music source (a looping SoundBehaviour).
#pragma once

#include "framework/sound_behaviour.h"

class BgsoundBehaviour : public SoundBehaviour {};
