// CGame: the concrete game component the application root finds as `Game`.
#pragma once

#include "gameplay/game_behaviour.h"

class CGame : public GameBehaviour {};
