// CGame: the concrete game component the application root finds as `Game`.
#pragma once

#include "gameplay/game_behaviour.h"

namespace sniper {

class CGame : public GameBehaviour {
 public:
  // The application root's game component when it is this game's; none otherwise.
  static CGame* OfRoot();
};

}  // namespace sniper
