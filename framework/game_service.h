// GameService: the game component as the framework sees it. The application
// root holds it as `Game`; the loader reads the stored stage index into it and
// asks it for the first stage. The game layer implements it (CGame).
#pragma once

#include "framework/framework_behaviour.h"

namespace sniper {

class GameService : public FrameworkBehaviour {
 public:
  // -1 until read from the stored settings; grows without bound.
  static inline int stageIndex = -1;

  // Leaves the current stage (recording progress) and loads the next one, or the tutorial.
  virtual void NextStage() = 0;
  // Reloads the current stage scene from scratch.
  virtual void StageRestart() = 0;

 protected:
  GameService() = default;
};

}  // namespace sniper
