/*
 * Swaps the current level for the one the stored number selects. Init destroys the old stage,
 * picks a template through StageIndexFor and instantiates it under this transform. If that fails,
 * curStage stays empty and Runner's update does nothing.
 */
#include "template/world.h"

#include <string>

#include "platform/core/entity.h"
#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "template/prefs_manager.h"

namespace tmpl {

void World::Fields(engine::FieldVisitor& visit) {
  visit("winGameAction", winGameAction);
  visit("loseGameAction", loseGameAction);
  visit("cameraUnit", cameraUnit);
  visit("stages", stages);
  visit("curStage", curStage);
}

int World::StageIndexFor(int levelNum, int count) {
  if (count <= 0) return -1;
  // In 64 bits: levelNum - 1 overflows for the smallest int.
  const long long index = (static_cast<long long>(levelNum) - 1) % count;
  // The remainder keeps the sign of a negative index: with 5 templates, level 0 gives -1 and so 4,
  // while level 6 gives 0.
  return static_cast<int>(index < 0 ? index + count : index);
}

void World::Init() {
  if (kit::ChasingCameraUnit* camera = cameraUnit.Get()) {
    // Runner::Restart sets a target again when it sees the new stage.
    camera->Target(nullptr);
    camera->ChangeValue("Start");
  }
  if (Stage* old = curStage.Get()) GetRuntime().Destroy(&old->GetEntity());
  // Cleared before the early returns below, so they leave no level rather than the old one.
  curStage.Reset();
  const int levelNum = PrefsManager::LevelNum();
  const int index = StageIndexFor(levelNum, static_cast<int>(stages.size()));
  if (index < 0) {
    engine::Log::Warning("World: no level templates; level " + std::to_string(levelNum) +
                         " has nothing to build");
    return;
  }
  Stage* source = stages[index].Get();
  if (source == nullptr) {
    engine::Log::Error("World: level template " + std::to_string(index) + " is missing");
    return;
  }
  engine::Entity* copy = GetRuntime().Instantiate(source->GetEntity(), &GetTransform(), false);
  if (copy != nullptr) curStage.Reset(copy->GetComponent<Stage>());
}

}  // namespace tmpl
