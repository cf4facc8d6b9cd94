// MainScene: the template game's loop — title, play, then win or fail, and back
// to the title with the world rebuilt for the stored level.
#pragma once

#include "platform/core/component.h"
#include "platform/core/entity.h"
#include "platform/core/fields.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "template/legacy_main_ui.h"
#include "template/world.h"

namespace tmpl {

class MainScene : public engine::Component {
 public:
  engine::Ref<Legacy::MainUI> ui;
  engine::Ref<World> world;
  engine::Ref<engine::Entity> victoryEffect;
  int levelNum = 0;

  void Fields(engine::FieldVisitor& visit) override;
  void OnStart() override;

  void Init();
  void StartGame();
  void WinGame();
  void LoseGame();
  void BackToTitle();
  void SendLevelStartEvent() {}
  void SendLevelEndEvent(bool) {}

  // Between StartGame and the level's end: what the player's controls wait for.
  bool IsPlaying() const { return playing_; }

 private:
  engine::Routine StartRoutine();

  bool playing_ = false;
};

}  // namespace tmpl
