/*
 * Makes the template game's components, and those of their methods that event lists call,
 * reachable by name through the runtime's two registries.
 */
#include "template/template_register.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "template/legacy_main_ui.h"
#include "template/level_text.h"
#include "template/main_scene.h"
#include "template/prefs_manager.h"
#include "template/runner.h"
#include "template/screens.h"
#include "template/stage.h"
#include "template/world.h"

namespace tmpl {

void RegisterTemplateGame(engine::Runtime& runtime) {
  engine::TypeRegistry& types = runtime.Types();
  types.Register<MainScene>("MainScene");
  types.Register<World>("World");
  types.Register<Stage>("Stage");
  types.Register<Legacy::MainUI>("Legacy.MainUI");
  // ButtonScreen has no entry of its own: it is abstract, and its three subclasses are registered
  // instead.
  types.Register<TitleScreen>("TitleScreen");
  types.Register<PlayScreen>("PlayScreen");
  types.Register<WinScreen>("WinScreen");
  types.Register<FailScreen>("FailScreen");
  types.Register<PrefsManager>("PrefsManager");
  types.Register<Runner>("Runner");
  types.Register<LevelText>("LevelText");

  engine::MethodRegistry& methods = runtime.Methods();
  // The method is a template argument, so renaming it in the class breaks the build here; the
  // string has no such check and must keep matching the content.
  methods.Register<&MainScene::StartGame>("MainScene.StartGame");
  methods.Register<&MainScene::WinGame>("MainScene.WinGame");
  methods.Register<&MainScene::LoseGame>("MainScene.LoseGame");
  methods.Register<&MainScene::BackToTitle>("MainScene.BackToTitle");
  // These two only raise World's events, while MainScene's pair changes the screens.
  methods.Register<&World::WinGame>("World.WinGame");
  methods.Register<&World::LoseGame>("World.LoseGame");
  // Both pass Runner's state check, so a probe reporting after the level's end has no effect.
  methods.Register<&Runner::ReachGoal>("Runner.ReachGoal");
  methods.Register<&Runner::Hit>("Runner.Hit");
}

}  // namespace tmpl
