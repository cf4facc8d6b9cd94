// World: the level templates and the chasing camera; builds one level at a time
// under its own transform.
#pragma once

#include <vector>

#include "kit/world/chasing_camera_unit.h"
#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "template/stage.h"

namespace tmpl {

class World : public engine::Component {
 public:
  // Bound in content (the scene wires them to the main scene's win and lose).
  engine::Event<> winGameAction;
  engine::Event<> loseGameAction;
  engine::Ref<kit::ChasingCameraUnit> cameraUnit;
  std::vector<engine::Ref<Stage>> stages;
  engine::Ref<Stage> curStage;

  void Fields(engine::FieldVisitor& visit) override;

  // Resets the camera to its "Start" shape without a target and replaces the level
  // with the one for the stored level number.
  void Init();
  void Play() {}
  void WinGame() { winGameAction.Invoke(); }
  void LoseGame() { loseGameAction.Invoke(); }

  // Which template a level number plays: (levelNum - 1) mod count, never negative;
  // -1 without templates.
  static int StageIndexFor(int levelNum, int count);
};

}  // namespace tmpl
