#include "gameplay/game_behaviour.h"

#include <string>

#include "framework/library.h"
#include "framework/scene_level.h"
#include "gameplay/human_behaviour.h"
#include "gameplay/interface_event_listener.h"
#include "gameplay/stage_behaviour.h"
#include "platform/core/callback.h"
#include "platform/core/runtime.h"
#include "platform/sdk/analytics.h"
#include "platform/storage/settings_store.h"

namespace sniper {

namespace {

// Remainder with the sign of the dividend; no stage scene at all answers 0.
int CutIndex(int index) {
  int n = GameBehaviour::GetEndStageIndex();
  return n > 0 ? index % n : 0;
}

void SendProgression(engine::ProgressionStatus status, const std::string& name) {
  engine::Runtime::Current().Service<engine::Analytics>().SendProgression(status, name);
}

}  // namespace

void GameBehaviour::NextStage() {
  // NEXT on the success view moves on at once: the win's queued steps would otherwise
  // fade out and leave the stage that follows.
  InterfaceEventListener::CancelSuccess();
  InterfaceEventListener::Success(false);
  StageBehaviour::Leave();
  auto& settings = engine::Runtime::Current().Settings();
  int buildIndex = static_cast<int>(SceneLevel::Tutorial);
  if (settings.GetInt("Tutorial", 0) != 0) {
    if (currentStage.IsLoaded()) {
      if (currentStage.GetBuildIndex() == static_cast<int>(SceneLevel::Tutorial)) {
        SendProgression(engine::ProgressionStatus::Complete, "Stage 0");
        settings.SetInt("Tutorial", 1);
      } else {
        SendProgression(engine::ProgressionStatus::Complete,
                        "Stage " + std::to_string(GetStageNumber()));
        ++stageIndex;
        settings.SetInt("StageIndex", stageIndex);
      }
      LibraryBase::UnloadScene(currentStage);
    }
    buildIndex = GetStageSceneIndex(true) + static_cast<int>(SceneLevel::Stage);
  }
  LibraryBase::LoadScene(buildIndex, engine::Callback::Of<&GameBehaviour::funcStageLoadEnd>(this));
}

void GameBehaviour::funcNextStage(const engine::Value&, const engine::Value&) {
  if (HumanBehaviour::IsLifes()) {
    // A round win with targets left: stay in the stage.
    InterfaceEventListener::PlayView(false);
    InterfaceEventListener::Main(true);
    InterfaceEventListener::Success(false);
    return;
  }
  // The next stage's start sets the interface; the panels of this one must not show over
  // the change.
  NextStage();
}

void GameBehaviour::StageRestart() {
  InterfaceEventListener::Failed(false);
  StageBehaviour::Leave();
  const engine::Scene stage =
      LibraryBase::GetScene(GetStageSceneIndex(true) + static_cast<int>(SceneLevel::Stage));
  if (!stage.IsLoaded()) return;
  LibraryBase::UnloadScene(stage, engine::Callback::Of<&GameBehaviour::funcStageRestart>(this));
  // Asked for in the same frame, the fresh copy arrives in the frame the old one goes, so no
  // frame is drawn without the stage.
  funcStageRestart({}, {});
}

void GameBehaviour::PlayStage(int stageNumber) {
  const int tutorial = static_cast<int>(SceneLevel::Tutorial);
  const int wanted = stageNumber <= 0 ? -1 : stageNumber - 1;
  const int buildIndex =
      stageNumber <= 0 ? tutorial : CutIndex(wanted) + static_cast<int>(SceneLevel::Stage);
  InterfaceEventListener::CancelSuccess();
  InterfaceEventListener::Success(false);
  InterfaceEventListener::Failed(false);
  if (stageNumber > 0) stageIndex = wanted;
  if (currentStage.IsLoaded() && currentStage.GetBuildIndex() == buildIndex && stageNumber > 0) {
    StageRestart();
    return;
  }
  if (currentStage.IsLoaded()) LibraryBase::UnloadScene(currentStage);
  LibraryBase::LoadScene(buildIndex, engine::Callback::Of<&GameBehaviour::funcStageLoadEnd>(this));
}

void GameBehaviour::funcStageRestart(const engine::Value&, const engine::Value&) {
  const int buildIndex = GetStageSceneIndex(true) + static_cast<int>(SceneLevel::Stage);
  // Already loading (or loaded) since the restart: a second copy must not follow.
  if (LibraryBase::GetScene(buildIndex).IsValid()) return;
  LibraryBase::LoadScene(buildIndex, engine::Callback::Of<&GameBehaviour::funcStageLoadEnd>(this));
}

void GameBehaviour::funcStageLoadEnd(const engine::Value& wParam, const engine::Value&) {
  const engine::Scene* scene = wParam.As<engine::Scene>();
  if (scene == nullptr) return;
  currentStage = *scene;
  LibraryBase::ActiveScene(*scene);
  // Started now, the stage's interface is right in the first frame drawn with it.
  StageBehaviour::BeginIn(*scene);
}

int GameBehaviour::GetStageSceneIndex(bool cut) {
  int value = cut ? CutIndex(stageIndex) : stageIndex;
  return value > 0 ? value : 0;
}

int GameBehaviour::GetStageIndex(bool cut) {
  return cut ? CutIndex(stageIndex) : stageIndex;
}

int GameBehaviour::GetEndStageIndex() {
  return engine::Runtime::Current().Scenes().BuildCount() - static_cast<int>(SceneLevel::End);
}

int GameBehaviour::GetStageNumber() {
  return stageIndex + 1;
}

engine::Scene GameBehaviour::GetCurrentStageScene() {
  return currentStage;
}

bool GameBehaviour::IsTutorial() {
  return currentStage && currentStage.GetBuildIndex() == static_cast<int>(SceneLevel::Tutorial);
}

void GameBehaviour::ResetStatics() {
  stageIndex = -1;
  currentStage = engine::Scene();
}

}  // namespace sniper
