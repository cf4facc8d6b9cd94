// GameBehaviour: the stage progression owner. It keeps the static stage index,
// chooses the scene of a stage, loads and unloads stage scenes, stores progress
// and reports it to analytics.
#pragma once

#include "framework/game_service.h"
#include "platform/core/value.h"
#include "platform/scene/scene.h"

namespace sniper {

// The numbers the in-game status bar is built from.
struct GAME {
  static constexpr int STAGE_TARGET_COUNT = 5;
  static constexpr int STAGE_GROUP_COUNT = 4;
  static constexpr int STAGE_CYCLE = 5;
};

class GameBehaviour : public GameService {
 public:
  // The stage or tutorial scene loaded last.
  static inline engine::Scene currentStage;

  // A hook for subclasses.
  virtual void ON() {}

  // Leaves the current stage (recording progress) and loads the next one, or the tutorial.
  void NextStage() override;
  // The delayed step after a win (queued with the stage-clear delay).
  void funcNextStage(const engine::Value& wParam, const engine::Value& lParam);
  // Reloads the current stage scene from scratch.
  // Leaves the stage being played for the stage of that number (0: the tutorial), as the
  // stage map asks; nothing is recorded for the stage left.
  void PlayStage(int stageNumber);
  void StageRestart() override;
  // Records a freshly loaded stage scene and makes it the active scene.
  void funcStageLoadEnd(const engine::Value& wParam, const engine::Value& lParam);

  // Zero-based stage scene number (add 4 for the build index), never negative.
  int GetStageSceneIndex(bool cut);
  static int GetStageIndex(bool cut);
  // Number of stage scenes: the build list's scene count − 4.
  static int GetEndStageIndex();
  static int GetStageNumber();
  static engine::Scene GetCurrentStageScene();
  static bool IsTutorial();

  // Forgets the static progression state (a new process starts with it cleared).
  static void ResetStatics();

 protected:
  GameBehaviour() = default;

 private:
  // Second half of StageRestart, after the unload.
  void funcStageRestart(const engine::Value& wParam, const engine::Value& lParam);
};

}  // namespace sniper
