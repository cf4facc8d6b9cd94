/*
 * Runs the start-up sequence from a component that lives for one late update. OnCreate decides
 * whether this loader goes on, steps aside or loads the start-up scene instead; OnLateUpdate then
 * calls Load and destroys the loader's entity. Load copies the root templates and requests the
 * interface scene, and funcMainUI, its callback, continues with the main scene and the first
 * stage.
 */
#include "spine/loader.h"

#include "camera/canvas_behaviour.h"
#include "framework/application_behaviour.h"
#include "framework/config.h"
#include "framework/game_service.h"
#include "framework/library.h"
#include "framework/scene_level.h"
#include "kit/services/device_manager.h"
#include "platform/core/callback.h"
#include "platform/core/entity.h"
#include "platform/core/runtime.h"
#include "platform/device/screen.h"
#include "platform/scene/resources.h"
#include "platform/scene/scene.h"
#include "platform/storage/settings_store.h"
#include "spine/play_behaviour.h"

namespace sniper {

void LoaderBase::OnCreate() {
  engine::Runtime& rt = GetRuntime();
  // Below 0 means not read yet, so a loader created later in the run keeps the current index.
  if (GameService::stageIndex < 0) {
    // A stored index below 0 would be re-read at every start and name "Stage -4".
    int stored = rt.Settings().GetInt("StageIndex", 0);
    GameService::stageIndex = stored < 0 ? 0 : stored;
    rt.Settings().SetInt("EndStage", rt.Scenes().BuildCount() - static_cast<int>(SceneLevel::End));
  }
  if (ApplicationBehaviourBase::IsStartup()) {
    rt.Destroy(&GetEntity());
    SetEnabled(false);
    return;
  }
  engine::Scene active = rt.Scenes().GetActiveScene();
  int index = active.GetBuildIndex();
  // Build index 0 or -1, or the name Startup, may go on: index 5 named Stage 1 leads to the
  // start-up scene, while 5 named Startup passes.
  if (index != 0 && index != -1 && active.GetName() != "Startup") {
    rt.Scenes().LoadSceneAsync(static_cast<int>(SceneLevel::Startup),
                               engine::LoadSceneMode::Single);
    SetEnabled(false);
    return;
  }
  rt.Service<engine::Screen>().SetSleepTimeout(engine::kSleepTimeoutNever);
}

void LoaderBase::OnLateUpdate() {
  Load();
  GetRuntime().Destroy(&GetEntity());
  SetEnabled(false);
}

void LoaderBase::Load() {
  Instantiate(nullptr, "Application");
  engine::Transform* scene = Instantiate(nullptr, "Scene");
  if (PlayBehaviourBase::This) PlayBehaviourBase::This->layerScene = scene;
  LibraryBase::LoadScene(SceneLevel::MainUI, engine::Callback::Of<&LoaderBase::funcMainUI>(this));
}

void LoaderBase::funcMainUI(const engine::Value& wParam, const engine::Value&) {
  const engine::Scene* scene = wParam.As<engine::Scene>();
  // Without a scene the sequence stops here. A scene that is not loaded only skips the canvas
  // search below; the main scene is still requested.
  if (scene == nullptr) return;
  if (scene->IsLoaded() && PlayBehaviourBase::This) {
    for (engine::Entity* root : scene->GetRootEntities()) {
      if (auto* canvas = root->GetComponentInChildren<CanvasBehaviour>()) {
        PlayBehaviourBase::This->uiCanvas = canvas;
        break;
      }
    }
  }
  Instantiate(nullptr, "Thirdparts");
  LibraryBase::LoadScene(SceneLevel::Main);
  if (ApplicationBehaviourBase::IsStartup() && ApplicationBehaviourBase::This->Game)
    ApplicationBehaviourBase::This->Game->NextStage();
  // Applied before Startup, so an override of that hook runs after the configuration has been
  // handed over.
  Config::ApplyToKit();
  Startup();
}

engine::Transform* LoaderBase::Instantiate(engine::Transform* parent, const engine::Entity* templ) {
  if (templ == nullptr) return nullptr;
  engine::Runtime& rt = engine::Runtime::Current();
  engine::Entity* copy = rt.Instantiate(*templ, parent, /*keepWorld=*/true);
  if (copy == nullptr) return nullptr;
  engine::Transform& t = copy->GetTransform();
  const engine::Transform& from = templ->GetTransform();
  // Overwrites what keepWorld worked out: a template at local (1, 0, 0) under a parent at (5, 0,
  // 0) ends at local (1, 0, 0), not at world (1, 0, 0).
  t.SetLocalPosition(from.GetLocalPosition());
  t.SetLocalRotation(from.GetLocalRotation());
  t.SetLocalScale(from.GetLocalScale());
  return &t;
}

engine::Transform* LoaderBase::Instantiate(engine::Transform*, std::string_view path) {
  if (path.empty()) return nullptr;
  auto templ = engine::Runtime::Current().GetResources().LoadTemplate(path);
  return Instantiate(nullptr, templ.get());
}

}  // namespace sniper
